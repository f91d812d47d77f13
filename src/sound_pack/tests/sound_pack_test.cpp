/*
 * Checks what SoundPack::parse makes of a manifest: the values from the embedded one, the exact
 * text and precedence of refusals, and the fallbacks for absent or unusable values. The helpers
 * build small manifests as text around the sounds under test, so the expected priorities and
 * families follow from the fixed frame in `pack_of`.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/embedded_store.h"
#include "sound_pack/sound_pack.h"

namespace sound_pack {
namespace {

using namespace std::chrono_literals;

// The frame gives category "sistema" priority 2 and leaves "vazia" without one, so both priority
// fallbacks can be tested.
std::string pack_of(const std::string& sounds, const std::string& extra = "") {
    return R"({"regras": {"throttleMsPorFamilia": 1500}, "familias": {"sistema": "Sistema"},
               "categorias": {"sistema": {"prioridade": 2}, "vazia": {}})" +
           extra + R"(, "sons": [)" + sounds + "]}";
}
// `fields` follows the category directly, so it is either empty or begins with a comma.
std::string sound(const std::string& id, const std::string& fields) {
    return R"({"id": ")" + id + R"(", "familia": "sistema", "categoria": "sistema")" + fields + "}";
}

TEST(SoundPack, EmbeddedManifestParses) {
    const auto pack = SoundPack::parse(*platform::sound::load_manifest());
    ASSERT_TRUE(pack) << pack.error().display();
    EXPECT_EQ(pack->sounds.size(), 36U);
    ASSERT_EQ(pack->families.size(), 10U);
    // The position pins manifest order, and a label unlike its id shows that the label comes from
    // the manifest.
    EXPECT_EQ(pack->families[6], (Family{"atencao", "Espia"}));
    EXPECT_EQ(pack->family_throttle, 400ms);
    EXPECT_EQ(pack->long_session_after, 6U);
    EXPECT_EQ(pack->find("chamando")->cycle, 2500ms);
    EXPECT_EQ(pack->find("alguem-entrou")->variants.at(Side::Left).front(),
              "variantes/tavix-som-alguem-entrou-esq.wav");
}

TEST(SoundPack, RefusalsComeInOrder) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    // The first case shows the reader's own message, with its position, behind the pack's prefix.
    // The second erro also lacks a file, but the duplicate check runs first. Left and right lists
    // cannot stand in for the centre, and "Centro" is dropped as an unknown side. In the last case
    // x fails before the repeated y is reached.
    const Case cases[] = {
        {"not JSON", "{", "the manifest is not a sound pack: EOF while parsing an object at line 1 column 1"},
        {"the second erro, before its own file check",
         pack_of(sound("erro", R"(, "arquivo": "a.wav")") + "," + sound("erro", "")),
         "the sound erro is listed twice"},
        {"only esq and dir", pack_of(sound("x", R"(, "variantes": {"esq": ["l.wav"], "dir": ["r.wav"]})")),
         "the sound x names no file"},
        {"a side key in capitals", pack_of(sound("x", R"(, "variantes": {"Centro": ["c.wav"]})")),
         "the sound x names no file"},
        {"the first failure ends the parse",
         pack_of(sound("x", "") + "," + sound("y", R"(, "arquivo": "a")") + "," + sound("y", "")),
         "the sound x names no file"},
    };
    for (const auto& c : cases) {
        const auto pack = SoundPack::parse(c.text);
        ASSERT_FALSE(pack) << c.what;
        EXPECT_EQ(pack.error().display(), c.error) << c.what;
    }
}

// One manifest holds a sound for each fallback, which also lets the family list be checked across
// them.
TEST(SoundPack, FallbacksOfAbsentValues) {
    const auto pack = SoundPack::parse(pack_of(
        sound("centro-vazio",
              R"(, "arquivo": "a.wav", "variantes": {"centro": [], "esq": ["l.wav"], "x": ["x.wav"]})") +
        "," +
        sound("tres",
              R"(, "arquivo": "quarto.wav", "variantes": {"centro": ["1", "2", "3"]}, "cicloS": 2.5)") +
        "," +
        R"({"id": "sem-prioridade", "familia": "nova", "categoria": "vazia", "arquivo": "a", "cicloS": 0},
               {"id": "sem-categoria", "familia": "nova", "categoria": "nenhuma", "arquivo": "a", "cicloS": -1},
               {"id": "inteiro", "familia": "outra", "categoria": "sistema", "prioridade": 7, "arquivo": "a",
                "cicloS": 3, "anuncio": ""},
               {"id": "enorme", "familia": "sistema", "categoria": "sistema", "arquivo": "a", "cicloS": 1e300})"));
    ASSERT_TRUE(pack) << pack.error().display();
    const auto& empty_centre = *pack->find("centro-vazio");
    EXPECT_EQ(empty_centre.variants.at(Side::Centre), std::vector<std::string>{"a.wav"});
    // The empty centre list is replaced by `arquivo` and the key "x" is ignored, leaving centre
    // and left.
    EXPECT_EQ(empty_centre.variants.size(), 2U) << "only centre and left";
    EXPECT_EQ(empty_centre.priority, 2U) << "from the category";
    // A filled centre list wins, so "quarto.wav" is not used.
    EXPECT_EQ(pack->find("tres")->variants.at(Side::Centre), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(pack->find("tres")->cycle, 2500ms);
    // Two routes to the weakest priority: here the category exists without a number, and for
    // sem-categoria the manifest has no such category.
    EXPECT_EQ(pack->find("sem-prioridade")->priority, 4294967295U);
    EXPECT_EQ(pack->find("sem-categoria")->priority, 4294967295U);
    // Cycles of 0 and -1 are discarded without refusing the sound.
    EXPECT_FALSE(pack->find("sem-prioridade")->cycle);
    EXPECT_FALSE(pack->find("sem-categoria")->cycle);
    EXPECT_EQ(pack->find("inteiro")->cycle, 3s);
    EXPECT_EQ(pack->find("inteiro")->priority, 7U);
    EXPECT_TRUE(pack->announcement("inteiro")) << "an empty text is an announcement";
    EXPECT_FALSE(pack->find("enorme")->cycle) << "a cycle our durations cannot hold is no cycle";
    // "nova" is named by two sounds but listed once, after the manifest's own family and with its
    // id as the label.
    EXPECT_EQ(pack->families,
              (std::vector<Family>{{"sistema", "Sistema"}, {"nova", "nova"}, {"outra", "outra"}}));
    EXPECT_EQ(pack->family_throttle, 1500ms);
}

TEST(SoundPack, EmptySoundListIsAPackWithoutSounds) {
    auto pack = SoundPack::parse(R"({"regras": {"throttleMsPorFamilia": 0}, "sons": []})");
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->sounds.empty());
    EXPECT_EQ(pack->family_throttle, 0ms);
    // `pick` is called without the player's check before it, so it has to cope with an unknown id
    // itself.
    EXPECT_FALSE(pack->pick("erro", Side::Centre, 1s));
}

}  // namespace
}  // namespace sound_pack
