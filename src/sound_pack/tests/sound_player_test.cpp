/*
 * Tests the player from request to command. A fake clock sets the time, a queue stands in for the
 * sound thread and receives the commands, and a capture collects the log. Most tests use the
 * embedded manifest, so their ids and timings rely on its families and its 400 ms throttle.
 */
#include <gtest/gtest.h>

#include "framework/timers.h"
#include "platform/log_capture.h"
#include "platform/sound/embedded_store.h"
#include "sound_pack/sound_player.h"
#include "test_support/fake_time.h"

namespace sound_pack {
namespace {

using namespace std::chrono_literals;
using platform::log::Capture;
using platform::log::Level;
using platform::sound::CommandQueue;
using platform::sound::SoundCommand;
using platform::sound::SoundHandle;

constexpr std::string_view kTarget = "tavix::shell::sounds";

// `settings` is read while the player is built, so a test must change it before calling `make`.
// The player keeps the address of `time`, which outlives it because players are locals of the test
// body.
struct PlayerFixture : ::testing::Test {
    SoundPlayer make(std::optional<std::string> manifest = platform::sound::load_manifest(),
                     bool silent = false) {
        // The fake time at creation becomes the player's zero, so later advances add up directly
        // to the times the pack records.
        return load_sound_pack_from(std::move(manifest), silent, settings, time.now(), time,
                                    [this] { return SoundHandle::over(queue); });
    }
    std::vector<SoundCommand> sent() { return queue->take_all(); }

    test_support::FakeTime time;
    platform::SoundSettings settings;
    std::shared_ptr<CommandQueue> queue = std::make_shared<CommandQueue>();
    Capture log;
};

TEST_F(PlayerFixture, WithoutAManifestOneWarningThenSilence) {
    auto player = make(std::nullopt);
    player.play_sound("erro", Side::Centre);
    player.play_sound("nada", Side::Centre);
    player.quiet_for(1s);
    EXPECT_FALSE(player.announcement("alguem-entrou"));
    EXPECT_TRUE(player.families().empty());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(log.with_message("the sound pack has no manifest; the app stays silent").size(), 1U);
    // The single event is the warning from loading: without a pack, `play_sound` returns before
    // the unknown-id check, so "nada" adds nothing.
    EXPECT_EQ(log.events().size(), 1U);
}

TEST_F(PlayerFixture, UnreadableManifestIsOneWarningWithTheError) {
    // Valid JSON, and an array is an accepted shape for a pack, so the refusal is about its
    // length.
    auto player = make(std::string("[]"));
    const auto warnings = log.with_message("the sound pack is unreadable; the app stays silent");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].field("error"),
              "the manifest is not a sound pack: invalid length 0, expected struct RawPack with 5 elements "
              "at line 1 "
              "column 2");
    EXPECT_EQ(player.pack(), nullptr);
}

TEST_F(PlayerFixture, UnknownIdsAreReportedOnceEach) {
    auto player = make();
    player.play_sound("nada", Side::Centre);
    player.play_sound("nada", Side::Centre);
    player.play_sound("outra", Side::Left);
    const auto warnings = log.with_message("the sound pack has no such sound; nothing plays");
    // Three requests but two ids, so the repeated "nada" adds no second warning.
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0].field("id"), "nada");
    EXPECT_EQ(warnings[1].field("id"), "outra");
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(player.announcement("nada"));
    EXPECT_TRUE(player.announcement("alguem-entrou"));
    EXPECT_FALSE(player.announcement("erro"));
}

TEST_F(PlayerFixture, SilentPlayerStillThrottles) {
    auto player = make(platform::sound::load_manifest(), true);
    time.advance(1s);
    player.play_sound("mutar", Side::Centre);
    time.advance(200ms);
    player.play_sound("desmutar", Side::Centre);
    EXPECT_TRUE(sent().empty()) << "no thread";
    ASSERT_NE(player.pack(), nullptr);
    // The handle is silent but the pack still keeps its state. desmutar comes at 1.2 s, within 400
    // ms of mutar at 1 s, so the family's time stays at 1 s.
    EXPECT_EQ(player.pack()->family_last_played.at("controles"), 1s) << "the second one was dropped";
}

TEST_F(PlayerFixture, PlaysSendFilesAndLoopsSendLoops) {
    auto player = make();
    player.play_sound("erro", Side::Centre);
    time.advance(1s);
    player.play_sound("chamando", Side::Centre);
    // A plain sound sends just its file, while a looping one also sends its id.
    EXPECT_EQ(sent(),
              (std::vector<SoundCommand>{{SoundCommand::Play{"tavix-som-erro.wav"}},
                                         {SoundCommand::PlayLoop{"chamando", "tavix-som-chamando.wav"}}}));
}

TEST_F(PlayerFixture, QuietWindowRunsFromNowAndSettingsArriveAtCreation) {
    settings.muted_families = {"presenca"};
    auto player = make();
    time.advance(3s);
    player.quiet_for(700ms);
    // 3 s already elapsed plus 700 ms: the window is stored as an end time on the player's clock.
    EXPECT_EQ(player.pack()->quiet_until, 3700ms);
    player.play_sound("alguem-entrou", Side::Left);
    time.advance(700ms);
    // Now at 3700 ms the quiet window is over, so the family mute alone holds this request back.
    player.play_sound("alguem-entrou", Side::Left);
    EXPECT_TRUE(sent().empty()) << "muted family";
    // Writing through `pack()` takes effect at the next request, without building a new player.
    player.pack()->muted_families.clear();
    time.advance(500ms);
    player.play_sound("alguem-entrou", Side::Left);
    EXPECT_EQ(sent().size(), 1U);
    EXPECT_EQ(player.families().size(), 10U);
    EXPECT_EQ(player.families().front(), (Family{"marca", "Marca"}));
}

}  // namespace
}  // namespace sound_pack
