// A refused guild action: the log line, the sound and the toast its error's kind selects.
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using core_guilds::Intent;
using core_guilds::MicrophoneError;
using core_guilds::SourceError;
using platform::log::Level;

// Each case makes a new Shell, brings it into a room if asked, and then lets the source refuse one
// microphone request. The error's kind, and for Outdated also the room, selects what the person
// sees and hears; the log line is expected in every case.
TEST_F(ShellTest, RefusalsShowTheToastOfTheirKind) {
    struct Case {
        SourceError error;
        bool in_room;
        std::optional<const char*> toast;  // none: no sound and no toast
    };
    // The two Outdated rows differ just in in_room: inside a room the toast announces the restart,
    // outside there is neither toast nor sound. The update is required in both.
    const Case cases[] = {
        {SourceError::unsupported("voice"), false,
         "Voice rooms are not available in this version of Tavix yet."},
        {SourceError::not_signed_in(), false, "Your session ended. Sign in again to continue."},
        {SourceError::microphone(MicrophoneError::NotAllowed), true,
         "Your microphone is not allowed in this room. It stays off."},
        {SourceError::microphone(MicrophoneError::DeviceFailed), true,
         "The microphone could not be used. It stays off."},
        {SourceError::unreachable("down"), false, "That did not work. Try again."},
        {SourceError::not_found("room r"), false, "That did not work. Try again."},
        {SourceError::refused("no"), true, "That did not work. Try again."},
        {SourceError::too_soon("wait"), false, "That did not work. Try again."},
        {SourceError::outdated("426"), true, "Tavix needs an update. It restarts when you leave the room."},
        {SourceError::outdated("426"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto what = c.error.display();
        // The fixture's source outlives the Shell, so the error of the case before is cleared
        // first; else it would also answer the requests made while starting and joining.
        source->answer = {};
        make_shell();
        settle();
        if (c.in_room) join();
        time.advance(std::chrono::seconds(1));  // past the quiet moment after joining
        // Room and page are taken before the refusal, to show afterwards that it moved neither.
        const auto room = shell->guilds().room();
        const auto page = shell->center();
        // Drops what joining played, so that played() holds the refusal's sound alone.
        sounds->forget();
        source->answer = std::unexpected(c.error);
        // The capture starts after the setup, so the single warning counted below belongs to this
        // intent.
        platform::log::Capture log;
        intent(Intent::SetMicrophone{true});

        const auto warned = log.with_message("the source refused a request");
        ASSERT_EQ(warned.size(), 1u) << what;
        EXPECT_EQ(warned[0].level, Level::Warn) << what;
        EXPECT_EQ(warned[0].target, "tavix::shell::guilds") << what;
        EXPECT_EQ(warned[0].fields.at(0).value, what) << what;
        // Sound and toast go together: a case has both or neither.
        EXPECT_EQ(played(), c.toast ? std::vector<std::string>{"erro"} : std::vector<std::string>{}) << what;
        EXPECT_EQ(toast_texts(),
                  c.toast ? std::vector<QString>{QString::fromUtf8(*c.toast)} : std::vector<QString>{})
            << what;
        EXPECT_EQ(shell->guilds().room(), room) << what << ": nothing changes locally";
        EXPECT_EQ(shell->center(), page) << what;
        EXPECT_EQ(shell->updates().required(), c.error.kind() == SourceError::Kind::Outdated) << what;
        EXPECT_FALSE(shell->account().configured()) << what << ": the example source has no account";
        // The Shell goes before the next case makes its own from the same fixture.
        shell.reset();
    }
}

// The room matters: outside one, an outdated version gives no toast or sound, and there would be
// nothing to count. Both requests are refused and logged, but the update line, the sound and the
// toast come with the first alone.
TEST_F(ShellTest, AnOutdatedVersionIsReportedOnce) {
    make_shell();
    settle();
    join();
    time.advance(std::chrono::seconds(1));  // past the quiet moment after joining
    sounds->forget();
    source->answer = std::unexpected(SourceError::outdated("426"));
    platform::log::Capture log;
    intent(Intent::SetAudio{false});
    time.advance(std::chrono::seconds(1));  // so a second error sound would not be dropped by the pack
    intent(Intent::SetAudio{false});
    EXPECT_EQ(log.with_message("the source refused a request").size(), 2u);
    EXPECT_EQ(log.with_message("this version is no longer served: the update is required").size(), 1u);
    EXPECT_EQ(played(), std::vector<std::string>{"erro"});
    EXPECT_EQ(toast_texts().size(), 1u);
}

TEST_F(ShellTest, NotSignedInWithTheApiSignsTheAccountOutFirst) {
    auto api = std::make_shared<FakeSource>();
    api->data = two_servers();
    // Queued before the sign-in, which is when the factory is asked for a source.
    api_sources = {api};
    make_api_shell();
    set_account(signed_in());
    settle();
    // Checked before the error is set: the intent has to reach this source, not the example one.
    ASSERT_EQ(shell->attached_api_source(), api);
    // Set after settle(), so the first readings succeed and the refusal comes from the intent
    // alone.
    api->answer = std::unexpected(SourceError::not_signed_in());
    intent(Intent::SetMicrophone{false});
    EXPECT_TRUE(
        std::holds_alternative<feature_account::AccountState::SignedOut>(shell->account().state().value));
    // Signing out also detaches the source, yet the toast and the sound of the refusal still come.
    EXPECT_EQ(shell->attached_api_source(), nullptr);
    EXPECT_EQ(played(), std::vector<std::string>{"erro"});
    EXPECT_EQ(toast_texts(), std::vector<QString>{"Your session ended. Sign in again to continue."});
}

TEST_F(ShellTest, AFailedReadMarkOnOpeningIsReportedAndTheChannelStaysOpen) {
    make_shell();
    settle();
    // Set once the Shell has settled, so the refusal falls on the read mark. Opening the channel
    // does not depend on that answer: the page and channel change although the error is reported.
    source->answer = std::unexpected(SourceError::unreachable("down"));
    platform::log::Capture log;
    intent(Intent::OpenChannel{core_guilds::ServerId("s1"), core_guilds::ChannelId("b")});
    EXPECT_TRUE(log.has(Level::Warn, "tavix::shell::guilds", "the source refused a request"));
    EXPECT_EQ(played(), std::vector<std::string>{"erro"});
    EXPECT_EQ(toast_texts(), std::vector<QString>{"That did not work. Try again."});
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("b"));
}

}  // namespace
}  // namespace app::shell::testing
