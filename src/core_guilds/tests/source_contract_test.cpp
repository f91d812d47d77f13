/*
 * Checks the promises every source shares with its callers: the wording and numbering of errors,
 * the order of event kinds, and how a subscription ends. The signed-out source then shows the
 * smallest behaviour that keeps them, with empty data for reads and one common error for actions.
 * The event order is checked while compiling, the rest when the tests run.
 */
#include <gtest/gtest.h>

#include "core_guilds/signed_out_source.h"
#include "core_guilds/source.h"

namespace core_guilds {
namespace {

TEST(SourceErrorTest, DisplayIsTheKindsSentenceAndItsPayload) {
    struct Case {
        SourceError error;
        SourceError::Kind kind;
        std::string_view display;
    };
    // A text payload follows the sentence after a colon. An empty one still leaves the colon and
    // space, as in "not found: ", while not_signed_in has no payload and so no colon.
    const Case cases[] = {
        {SourceError::unsupported("voice"), SourceError::Kind::Unsupported,
         "the source does not support this: voice"},
        {SourceError::unreachable("timed out"), SourceError::Kind::Unreachable,
         "the source is unreachable: timed out"},
        {SourceError::not_found("room r of server s"), SourceError::Kind::NotFound,
         "not found: room r of server s"},
        {SourceError::not_signed_in(), SourceError::Kind::NotSignedIn, "the person is not signed in"},
        {SourceError::refused("full"), SourceError::Kind::Refused, "the source refused this: full"},
        {SourceError::too_soon("wait"), SourceError::Kind::TooSoon, "too soon: wait"},
        {SourceError::outdated("1.0"), SourceError::Kind::Outdated,
         "this version of the app is no longer supported: 1.0"},
        {SourceError::microphone(MicrophoneError::NotAllowed), SourceError::Kind::Microphone,
         "the microphone could not open: not allowed in this room"},
        {SourceError::microphone(MicrophoneError::DeviceFailed), SourceError::Kind::Microphone,
         "the microphone could not open: the device failed"},
        {SourceError::not_found(""), SourceError::Kind::NotFound, "not found: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.display(), c.display);
    }
    // Pins the numeric values, so inserting a kind before the last one fails here.
    EXPECT_EQ(static_cast<int>(SourceError::Kind::Microphone), 7);
    EXPECT_EQ(static_cast<int>(MicrophoneError::DeviceFailed), 1);
}

// The tags other modules and the logs rely on.
template <std::size_t Tag, typename Variant>
constexpr bool kTagIs = std::is_same_v<std::variant_alternative_t<Tag, SourceEvent::Value>, Variant>;
// Swapping two alternatives breaks one of the tag checks, and adding a ninth breaks the size
// check.
static_assert(kTagIs<0, SourceEvent::Snapshot> && kTagIs<1, SourceEvent::Speaking> &&
              kTagIs<2, SourceEvent::Reconnecting> && kTagIs<3, SourceEvent::VoiceWhileMuted> &&
              kTagIs<4, SourceEvent::MicrophoneFailed> && kTagIs<5, SourceEvent::RoomEnded> &&
              kTagIs<6, SourceEvent::SessionEnded> && kTagIs<7, SourceEvent::VersionUnsupported> &&
              std::variant_size_v<SourceEvent::Value> == 8);

TEST(SubscriptionTest, OnlyCancelDetachesAndOnlyOnce) {
    int cancelled = 0;
    {
        // Leaves scope without cancel(), so the callback must not run.
        Subscription dropped([&] { ++cancelled; });
    }
    EXPECT_EQ(cancelled, 0);
    Subscription subscription([&] { ++cancelled; });
    // The move hands over the callback. Cancelling the emptied source does nothing, the first
    // cancel of the target runs it, and the second finds it spent, so the total is 1.
    Subscription moved = std::move(subscription);
    std::move(subscription).cancel();
    std::move(moved).cancel();
    std::move(moved).cancel();
    EXPECT_EQ(cancelled, 1);
}

TEST(SignedOutSourceTest, AnswersAtOnceWithEmptyDataOrNotSignedIn) {
    SignedOutSource source;
    const ServerId server("s");
    bool called = false;
    auto subscription = source.subscribe([&called](const SourceEvent&) { called = true; });
    std::move(subscription).cancel();
    EXPECT_FALSE(called);

    EXPECT_EQ(source.snapshot().value(), Snapshot{});
    // Leaving succeeds even though there is no room to leave, unlike the actions refused below.
    EXPECT_TRUE(source.leave_room().has_value());
    EXPECT_TRUE(source.messages(server, ChannelId("c")).value().empty());
    EXPECT_TRUE(source.threads().value().empty());
    // No interval means there is nothing to poll for.
    EXPECT_FALSE(source.poll_interval().has_value());
    // Each action is called once, and its result is kept so that one loop can require the same
    // error from all of them.
    const SourceResult<void> refusals[] = {
        source.join_room(server, RoomId("r")),
        source.set_microphone(true),
        source.set_audio(true),
        source.set_live(true),
        source.mark_read(server, ChannelId("c")),
        source.react(server, ChannelId("c"), MessageId("m"), "+1", true),
    };
    for (const auto& refusal : refusals) EXPECT_EQ(refusal.error(), SourceError::not_signed_in());
    EXPECT_EQ(source.send_message(server, ChannelId("c"), {"oi"}).error(), SourceError::not_signed_in());
}

}  // namespace
}  // namespace core_guilds
