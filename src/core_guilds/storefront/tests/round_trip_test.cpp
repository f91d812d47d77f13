// Recorded answers read exactly, and every written record reads back equal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core_guilds/storefront/tests/read_outcome.h"

namespace core_guilds::storefront {
namespace {

using testing::recorded_body;
using Json = nlohmann::ordered_json;

// Parses the named recording as an R. A failed read does not end the test: EXPECT_TRUE is not
// fatal, and the fatal ASSERT_ macros cannot be used in a function that returns a value. The
// default R handed back then goes on into the caller's comparison, so one bad recording usually
// shows up as two failures, the first of them with the error text.
template <ResponseRecord R>
R read_recorded(std::string_view file) {
    auto record = read_record<R>(recorded_body(file));
    EXPECT_TRUE(record) << file << ": " << (record ? "" : record.error().display());
    return record ? *record : R{};
}

// The profile and the error body are not among the types in EveryWrittenRecordReadsBackEqual, so
// the comparisons in this test and the next are what checks them here.
TEST(RoundTripTest, RecordedProfileReadsExactly) {
    const GetStorefrontProfileResponse expected{.id = "acc-77",
                                                .email = "ana@example.org",
                                                .username = "ana.souza",
                                                .name = "Ana Souza",
                                                .phone = "+55 11 5555-0100",
                                                .avatar_url = "https://cdn.example.org/a/77.webp",
                                                .age_confirmation_required = false};
    EXPECT_EQ(read_recorded<GetStorefrontProfileResponse>("get_profile.json"), expected);
}

TEST(RoundTripTest, RecordedErrorBodyReadsExactly) {
    const ErrorBody expected{.error = {.code = "GUILD_NOT_FOUND",
                                       .message = "The server does not exist or you are not a member."}};
    EXPECT_EQ(read_recorded<ErrorBody>("error_body.json"), expected);
}

TEST(RoundTripTest, RecordedGuildsAndVoiceReadExactly) {
    // The two creation times differ in form, one without and one with a fraction of a second, and
    // each must come back exactly as spelled here.
    const GetStorefrontGuildsResponse guilds{.items = {{.id = "g-1",
                                                        .name = "Sala de Estudos",
                                                        .role = "OWNER",
                                                        .member_count = 42,
                                                        .created_at = "2025-03-01T12:00:00Z"},
                                                       {.id = "g-2",
                                                        .name = "Clube do Livro",
                                                        .role = "MEMBER",
                                                        .member_count = 7,
                                                        .created_at = "2025-05-17T08:30:00.250Z"}},
                                             .next_cursor = "Z3VpbGRzOjI="};
    EXPECT_EQ(read_recorded<GetStorefrontGuildsResponse>("get_guilds.json"), guilds);

    using Channel = GetStorefrontGuildsByGuildIdVoiceStatesResponseChannelsItem;
    // The two channels cover both states of `members`: ch-2 has a list, ch-3 has none. A reader
    // that turned the missing list into an empty one would fail on ch-3. The braces after
    // `.members` open the optional, then the vector, then the first member.
    const GetStorefrontGuildsByGuildIdVoiceStatesResponse voice{
        .available = true,
        .channels = {
            Channel{
                .channel_id = "ch-2",
                .participant_count = 2,
                .live_count = 1,
                .members = {{{.member_id = "m-1", .is_live = true}, {.member_id = "m-2", .is_live = false}}}},
            Channel{.channel_id = "ch-3", .participant_count = 0, .live_count = 0, .members = std::nullopt}}};
    EXPECT_EQ(read_recorded<GetStorefrontGuildsByGuildIdVoiceStatesResponse>("get_voice_states.json"), voice);

    const PostStorefrontGuildsByGuildIdTokenResponse token{
        .token = "eyJhbGciOiJIUzI1NiJ9.c2FsYQ.sig", .url = "wss://voice.example.org", .identity = "m-1"};
    EXPECT_EQ(read_recorded<PostStorefrontGuildsByGuildIdTokenResponse>("post_guild_token.json"), token);
}

TEST(RoundTripTest, RecordedMessageReadsExactly) {
    using Sent = PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse;
    // Mixes the cases a reader can confuse: a text with an escaped newline and quotes, absent
    // values (`nullopt`) beside an empty list (`mentions`), and nested records. Author, ReplyTo
    // and Thread are spelled out because an optional cannot be filled from a bare designated
    // initializer.
    const Sent expected{
        .id = "msg-30",
        .channel_id = "ch-1",
        .content = "Linha 1\nLinha \"2\"",
        .deleted = false,
        .author = Sent::Author{.member_id = "m-1", .name = "Ana Souza", .username = "ana.souza"},
        .reply_to =
            Sent::ReplyTo{.id = "msg-21", .author_member_id = "m-1", .excerpt = "Bom dia", .deleted = false},
        .thread_root_id = std::nullopt,
        .also_in_channel = false,
        .thread =
            Sent::Thread{.reply_count = 1, .last_reply_at = "2025-06-02T08:00:00Z", .participants = {"m-2"}},
        .mentions = {},
        .mentions_everyone = false,
        .reactions = {{.key = "ok", .count = 1, .me = true}},
        .edited_at = std::nullopt,
        .deleted_at = std::nullopt,
        .created_at = "2025-06-02T08:00:00Z"};
    EXPECT_EQ(read_recorded<Sent>("post_channel_message.json"), expected);
}

// Every recorded body holds each key in declared order, so its written form is the
// body itself; reading that form back gives the same record.
template <ResponseRecord R>
void expect_round_trip(std::string_view file) {
    // The same assertions serve every file, so the trace is what tells which recording a failure
    // belongs to.
    SCOPED_TRACE(std::string(file));
    const R record = read_recorded<R>(file);
    const Json written = write_record(record);
    // Compares texts, not JSON values, so key order counts: {"a":1,"b":2} and {"b":2,"a":1}
    // differ. Both sides are ordered_json, which keeps keys in the order they came, and parsing
    // the body before dumping it removes its own spacing from the comparison.
    EXPECT_EQ(written.dump(), Json::parse(recorded_body(file)).dump());
    // Indented here and compact for the empty record below, so both layouts pass through the
    // reader. A failed ASSERT_TRUE leaves only this helper, before the dereference, and the calls
    // for the other files still run.
    const auto again = read_record<R>(written.dump(2));
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(*again, record);

    // A default record has its optionals absent, which are written as null, so this checks that
    // null reads back as absent even for keys that the recording fills.
    const R empty{};
    const auto empty_again = read_record<R>(write_record(empty).dump());
    ASSERT_TRUE(empty_again) << empty_again.error().display();
    EXPECT_EQ(*empty_again, empty);
}

// Type and recording are paired by hand; a new response type is covered only once a line for it is
// added here.
TEST(RoundTripTest, EveryWrittenRecordReadsBackEqual) {
    expect_round_trip<GetStorefrontGuildsResponse>("get_guilds.json");
    expect_round_trip<GetStorefrontGuildsByGuildIdResponse>("get_guild_detail.json");
    expect_round_trip<PostStorefrontGuildsByGuildIdTokenResponse>("post_guild_token.json");
    expect_round_trip<GetStorefrontGuildsByGuildIdThreadsResponse>("get_followed_threads.json");
    expect_round_trip<GetStorefrontGuildsByGuildIdVoiceStatesResponse>("get_voice_states.json");
    expect_round_trip<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>(
        "get_channel_messages.json");
    expect_round_trip<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>(
        "post_channel_message.json");
    expect_round_trip<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>(
        "get_thread.json");
    expect_round_trip<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>(
        "post_thread_reply.json");
}

TEST(RoundTripTest, AbsentValuesAreWrittenAsNull) {
    // Only `id` is set, so the text below shows what each default becomes: "" for a string, [] for
    // a list, false for a flag and null for an absent optional. Pinning the whole text also fixes
    // the key order and keeps absent keys in place, unlike `write_body`, which leaves them out.
    PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse message;
    message.id = "m";
    EXPECT_EQ(
        write_record(message).dump(),
        R"({"id":"m","channelId":"","content":"","deleted":false,"author":null,"replyTo":null,)"
        R"("threadRootId":null,"alsoInChannel":false,"thread":null,"mentions":[],"mentionsEveryone":false,)"
        R"("reactions":[],"editedAt":null,"deletedAt":null,"createdAt":""})");
}

}  // namespace
}  // namespace core_guilds::storefront
