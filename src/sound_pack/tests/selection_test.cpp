/*
 * Runs the selection rules against timelines of requests. Times are passed to `pick` directly, so
 * no clock is involved, and expected results depend on the embedded manifest's priorities,
 * families and file names. Because a pack carries state from one request to the next, the order of
 * requests matters and separate scenarios start from a fresh pack. The generator and its seeding
 * are pinned here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/embedded_store.h"
#include "sound_pack/sound_pack.h"

namespace sound_pack {
namespace {

using namespace std::chrono_literals;

// Parses anew on each call, so no throttle, session count or variant memory leaks between
// scenarios.
SoundPack embedded() {
    auto pack = SoundPack::parse(*platform::sound::load_manifest());
    EXPECT_TRUE(pack);
    return std::move(*pack);
}

Time at_ms(std::int64_t ms) {
    return std::chrono::milliseconds(ms);
}

// One request of a timeline and what must come of it: a file of `from_id` (empty: nothing plays).
struct Step {
    std::int64_t ms;
    const char* id;
    Side side;
    const char* from_id;
};

// The steps share one pack, so each result depends on the steps before it. A failed ASSERT leaves
// only this function, and the calling test goes on.
void run(SoundPack& pack, const std::vector<Step>& steps, const char* what) {
    for (const auto& step : steps) {
        const auto picked = pack.pick(step.id, step.side, at_ms(step.ms));
        if (std::string(step.from_id).empty()) {
            EXPECT_FALSE(picked) << what << ": " << step.id << " at " << step.ms << " ms";
        } else {
            ASSERT_TRUE(picked) << what << ": " << step.id << " at " << step.ms << " ms";
            EXPECT_EQ(picked->id, step.from_id) << what << " at " << step.ms;
            // Only part of the name is compared, since the variant drawn may differ; the id check
            // above tells a sound from its "-discreto" counterpart.
            EXPECT_NE(picked->file.find(std::string("tavix-som-") + step.from_id), std::string::npos)
                << picked->file;
        }
    }
}

TEST(Selection, TimelinesOfTheRules) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // With the 400 ms family gap, 5300 is too early and 5400, exactly 400 ms after the sound that
    // played, is allowed; the dropped request does not restart the gap. In the clash, mutar gets
    // through 30 ms after erro, entrar is dropped 20 ms after mutar and plays 60 ms after it.
    const Case cases[] = {
        {"family throttle",
         {{5000, "alguem-entrou", Side::Left, "alguem-entrou"},
          {5300, "alguem-entrou", Side::Left, ""},
          {5400, "alguem-entrou", Side::Left, "alguem-entrou"}}},
        {"priority clash",
         {{10000, "erro", Side::Centre, "erro"},
          {10030, "mutar", Side::Centre, "mutar"},
          {10050, "entrar", Side::Centre, ""},
          {10090, "entrar", Side::Centre, "entrar"}}},
        {"a tie between families drops the newer",
         {{1000, "erro", Side::Centre, "erro"}, {1030, "entrar", Side::Centre, ""}}},
    };
    for (const auto& c : cases) {
        auto pack = embedded();
        run(pack, c.steps, c.what);
    }
}

TEST(Selection, VariantNeverRepeatsAndSidesFollowTheTile) {
    auto pack = embedded();
    std::string previous;
    for (int i = 0; i < 12; ++i) {
        // Requests 500 ms apart stay clear of the 400 ms family throttle.
        const auto picked = pack.pick("alguem-entrou", Side::Left, at_ms(1000 + 500 * i));
        ASSERT_TRUE(picked);
        EXPECT_NE(picked->file.find("-esq"), std::string::npos) << picked->file;
        // `previous` starts empty, so the first round passes; the later ones need at least two
        // left files in the manifest.
        EXPECT_NE(picked->file, previous);
        previous = picked->file;
        // Reset each round, or the seventh request would switch to the discreet sound and change
        // the file names.
        pack.session_count = 0;
    }
    // A sound that does not follow the tile plays its centre list; its memory is kept under Centre.
    const auto mutar = pack.pick("mutar", Side::Right, 20s);
    ASSERT_TRUE(mutar);
    EXPECT_EQ(mutar->file.find("-dir"), std::string::npos);
    EXPECT_TRUE(pack.last_variant.contains({"mutar", Side::Centre}));
    EXPECT_FALSE(pack.last_variant.contains({"mutar", Side::Right}));
}

// `arquivo` alone gives just a centre list, so the file comes from there, while the variant memory
// is keyed by the requested Left.
TEST(Selection, FollowingTheTileWithOnlyACentreListRemembersTheAskedSide) {
    auto pack = SoundPack::parse(R"({"regras": {"throttleMsPorFamilia": 0}, "sons": [
        {"id": "p", "familia": "f", "categoria": "c", "segueOQuadro": true, "arquivo": "p.wav"}]})");
    ASSERT_TRUE(pack);
    const auto picked = pack->pick("p", Side::Left, 1s);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->file, "p.wav");
    EXPECT_TRUE(pack->last_variant.contains({"p", Side::Left}));
    EXPECT_FALSE(pack->last_variant.contains({"p", Side::Centre}));
}

TEST(Selection, QuietWindowLetsOnlyTheControlsThrough) {
    auto pack = embedded();
    // The end is exclusive: a request at exactly 20700 ms plays again.
    pack.quiet_until = at_ms(20700);
    run(pack, {{20100, "mutar", Side::Centre, "mutar"}, {20100, "alguem-entrou", Side::Left, ""}}, "quiet");
    // The count also shows that mutar, which did play, is not counted towards the long session.
    EXPECT_EQ(pack.session_count, 0U) << "a quiet request does not count";
    run(pack, {{20700, "alguem-entrou", Side::Left, "alguem-entrou"}}, "window over");
}

TEST(Selection, SeventhPresenceSoundIsTheDiscreetOneEvenWhileMuted) {
    auto pack = embedded();
    pack.muted_families = {"presenca"};
    // Six muted requests, from 0 to 2500 ms, play nothing yet still bring the count to the
    // threshold of 6.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(pack.pick("alguem-saiu", Side::Centre, at_ms(500 * i)));
    EXPECT_EQ(pack.session_count, 6U);
    pack.muted_families.clear();
    run(pack,
        {{3500, "alguem-entrou", Side::Right, "alguem-entrou-discreto"},
         {4000, "alguem-saiu", Side::Left, "alguem-saiu-discreto"}},
        "after six");

    // The same threshold reached with audible sounds: six play normally from 0 to 2500 ms, and the
    // request at 3000 ms gets the discreet one.
    auto fresh = embedded();
    for (int i = 0; i < 6; ++i) {
        run(fresh,
            {{500 * i, i % 2 ? "alguem-saiu" : "alguem-entrou", Side::Centre,
              i % 2 ? "alguem-saiu" : "alguem-entrou"}},
            "first six");
    }
    run(fresh, {{3000, "alguem-entrou", Side::Centre, "alguem-entrou-discreto"}}, "seventh");

    auto eager = embedded();
    // With 0 the count has reached the threshold before anything is requested, so the first sound
    // is already discreet.
    eager.long_session_after = 0;
    run(eager, {{1000, "alguem-entrou", Side::Centre, "alguem-entrou-discreto"}}, "threshold 0");
}

TEST(Selection, GeneratorDrawsAndAdvancesEvenForOneFile) {
    // A fixed seed makes the draws repeatable; these values pin the algorithm, and an upper bound
    // of 0 must give 0.
    VariantRng rng(1);
    EXPECT_EQ(rng.draw(3), 1U);
    EXPECT_EQ(rng.draw(3), 2U);
    EXPECT_EQ(rng.draw(3), 1U);
    EXPECT_EQ(rng.draw(3), 0U);
    EXPECT_EQ(rng.draw(0), 0U);

    auto pack = embedded();
    pack.rng = VariantRng(1);
    for (int i = 0; i < 3; ++i) {
        // erro has a single file, so the state is the only sign that a draw took place.
        const auto before = pack.rng.state();
        const auto picked = pack.pick("erro", Side::Centre, at_ms(1000 * (i + 1)));
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->file, "tavix-som-erro.wav");
        EXPECT_NE(pack.rng.state(), before);
    }
    // A time before `UtcTime{}` gives the seed 1, and 3 microseconds, or 3000 ns, gives 3001.
    EXPECT_EQ(VariantRng::seeded_from(framework::UtcTime{} - std::chrono::hours(1)).state(), 1U);
    EXPECT_EQ(VariantRng::seeded_from(framework::UtcTime{} + std::chrono::microseconds(3)).state(), 3001U);
}

TEST(Selection, AnnouncementIgnoresTheRules) {
    auto pack = embedded();
    pack.muted = true;
    EXPECT_TRUE(pack.announcement("entrar"));
    EXPECT_TRUE(pack.announcement("alguem-entrou"));
    // erro is in the pack without an announcement, while "nada" is not in the pack; both answer
    // false.
    EXPECT_FALSE(pack.announcement("erro"));
    EXPECT_FALSE(pack.announcement("nada"));
}

TEST(Selection, LoopingSoundSaysSo) {
    auto pack = embedded();
    const auto picked = pack.pick("chamada", Side::Centre, 1s);
    ASSERT_TRUE(picked);
    // The comparison covers `loops` too, so a selection with the right file but no loop flag
    // fails.
    EXPECT_EQ(*picked, (Selection{"chamada", "tavix-som-chamada.wav", true}));
}

}  // namespace
}  // namespace sound_pack
