/*
 * Checks how RawPack reads manifest JSON, before SoundPack applies its own rules. The embedded
 * manifest is pinned by its counts and a few values; small manifests spliced together as text then
 * cover the lenient long-session value, the shapes that are accepted or refused with their exact
 * messages, and repeated keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/embedded_store.h"
#include "sound_pack/raw_pack.h"

namespace sound_pack {
namespace {

// A small manifest around one sound, with `sound` and `rest` spliced in.
std::string manifest(const std::string& sound, const std::string& rules = R"({"throttleMsPorFamilia": 400})",
                     const std::string& rest = "") {
    // `rest` lands right after the closing bracket of the sounds, so text passed there must begin
    // with a comma.
    return R"({"regras": )" + rules + R"(, "sons": [)" + sound + "]" + rest + "}";
}
// Left without its closing brace so that a case can append fields; each user adds the "}" itself.
const std::string kSound =
    R"({"id": "erro", "familia": "sistema", "categoria": "sistema", "arquivo": "e.wav")";

// The numbers describe the shipped manifest, so adding a sound, family or category there means
// changing them here.
TEST(RawPack, EmbeddedManifestReads) {
    const auto text = platform::sound::load_manifest();
    ASSERT_TRUE(text);
    const auto pack = RawPack::from_json(*text);
    ASSERT_TRUE(pack) << pack.error().display();
    EXPECT_EQ(pack->sons.size(), 36U);
    ASSERT_EQ(pack->familias.size(), 10U);
    // Families are read as a list of pairs in manifest order, which is why first and last can be
    // checked.
    EXPECT_EQ(pack->familias.front(), (std::pair<std::string, std::string>{"marca", "Marca"}));
    EXPECT_EQ(pack->familias.back().first, "sistema");
    EXPECT_EQ(pack->categorias.size(), 8U);
    EXPECT_EQ(pack->regras.throttleMsPorFamilia, 400U);
    EXPECT_EQ(long_session_threshold(pack->regras.longaSessao), 6U);
    EXPECT_EQ(pack->formato, (RawFormat{"wav", 48000, 2, 16}));
}

// A value that gives no usable number must fall back to 6 and must not fail the whole manifest.
TEST(RawPack, LongSessionThresholdIsReadLeniently) {
    struct Case {
        const char* value;  // nullptr: no key
        std::uint32_t threshold;
    };
    // A whole number that fits 32 bits is taken as it is, and a string gives its first run of
    // digits: "abc12de34" gives 12 and "007" gives 7. 4294967295 is the largest accepted value;
    // one more falls back to 6, as do negatives, fractions, and digits too large to fit.
    const Case cases[] = {
        {"6", 6},          {"0", 0},
        {R"("6")", 6},     {R"("abc12de34")", 12},
        {R"("none")", 6},  {R"("x99999999999")", 6},
        {"-3", 6},         {"7.0", 6},
        {"4294967296", 6}, {"4294967295", 4294967295U},
        {"true", 6},       {"null", 6},
        {"[1]", 6},        {R"({"a": 1})", 6},
        {R"("007")", 7},   {nullptr, 6},
    };
    for (const auto& c : cases) {
        // With nullptr the key is left out altogether, which is a different input from the JSON
        // `null` case.
        const std::string rules =
            c.value ? std::string(R"({"throttleMsPorFamilia": 1, "longaSessao": )") + c.value + "}"
                    : R"({"throttleMsPorFamilia": 1})";
        const auto pack = RawPack::from_json(manifest(kSound + "}", rules));
        ASSERT_TRUE(pack) << (c.value ? c.value : "absent") << ": " << pack.error().display();
        EXPECT_EQ(long_session_threshold(pack->regras.longaSessao), c.threshold)
            << (c.value ? c.value : "absent");
    }
}

TEST(RawPack, RecordRulesAcceptAndRefuse) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: accepted
    };
    // 200 nested arrays, balanced so that only their depth can be the reason for the refusal.
    const std::string deep_skip = std::string(200, '[') + std::string(200, ']');
    // Absent and null are not the same: `segueOQuadro` may be absent but not null, while `formato`
    // may be null. Records may also come as arrays with the fields in a fixed order; for the pack
    // that is formato, regras, familias, categorias, sons. Unknown keys are skipped, so "Sons" is
    // reported as a missing `sons`.
    const Case cases[] = {
        {"segueOQuadro null", manifest(kSound + R"(, "segueOQuadro": null})"),
         "invalid type: null, expected a boolean"},
        {"segueOQuadro absent", manifest(kSound + "}"), nullptr},
        {"sound as an array of three", manifest(R"(["erro", "sistema", "sistema"])"), nullptr},
        {"pack as an array of five",
         R"([null, {"throttleMsPorFamilia": 400}, {"sala": "Sala"}, {}, [["erro", "sistema", "sistema"]]])",
         nullptr},
        {"pack as an array of one", R"([null])", "invalid length 1, expected struct RawPack with 5 elements"},
        {"pack as a number", "3", "invalid type: integer `3`, expected struct RawPack"},
        {"a known key twice", manifest(kSound + R"(, "id": "x"})"), "duplicate field `id`"},
        {"Sons with a capital", R"({"regras": {"throttleMsPorFamilia": 1}, "Sons": []})",
         "missing field `sons`"},
        {"regras missing", R"({"sons": []})", "missing field `regras`"},
        {"formato without bits",
         manifest(kSound + "}", R"({"throttleMsPorFamilia": 1})",
                  R"(, "formato": {"tipo": "wav", "taxaHz": 1, "canais": 2})"),
         "missing field `bits`"},
        {"formato null", manifest(kSound + "}", R"({"throttleMsPorFamilia": 1})", R"(, "formato": null)"),
         nullptr},
        {"priority with a fraction", manifest(kSound + R"(, "prioridade": 2.0})"),
         "invalid type: floating point `2.0`, expected u32"},
        {"an extra root key of any shape",
         manifest(kSound + "}", R"({"throttleMsPorFamilia": 1})", R"(, "ajustes": {"a": [1, {"b": null}]})"),
         nullptr},
        {"familias not an object",
         manifest(kSound + "}", R"({"throttleMsPorFamilia": 1})", R"(, "familias": [])"),
         "invalid type: sequence, expected an object of names"},
        {"text after the root", manifest(kSound + "}") + " x", "trailing characters"},
        // Skipped values are held to the same depth as read ones, so a deep one cannot exhaust the stack.
        {"a deep skipped value",
         manifest(kSound + "}", R"({"throttleMsPorFamilia": 1})", ", \"x\": " + deep_skip),
         "recursion limit exceeded"},
    };
    for (const auto& c : cases) {
        const auto pack = RawPack::from_json(c.text);
        if (c.error == nullptr) {
            // GoogleTest evaluates the streamed text only when the check fails, so `error()` is
            // not called on a pack that was read.
            EXPECT_TRUE(pack) << c.what << ": " << pack.error().display();
        } else {
            ASSERT_FALSE(pack) << c.what;
            // Compares `message` alone; `display()` would add the line and column.
            EXPECT_EQ(pack.error().message, c.error) << c.what;
        }
    }
}

// Families are a list, so both entries for "a" survive in order; categories are a map with one
// entry per key, where priority 3 replaces 1.
TEST(RawPack, RepeatedFamiliesStayAndRepeatedCategoriesKeepTheLater) {
    const auto pack = RawPack::from_json(manifest(
        kSound + "}", R"({"throttleMsPorFamilia": 1})",
        R"(, "familias": {"a": "A", "a": "B"}, "categorias": {"c": {"prioridade": 1}, "c": {"prioridade": 3}})"));
    ASSERT_TRUE(pack) << pack.error().display();
    EXPECT_EQ(pack->familias, (std::vector<std::pair<std::string, std::string>>{{"a", "A"}, {"a", "B"}}));
    EXPECT_EQ(pack->categorias.at("c").prioridade, 3U);
}

}  // namespace
}  // namespace sound_pack
