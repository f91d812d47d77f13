// What differs between the records: each record's keys in declared order, which of
// them may be missing or null, and the type name its errors carry. Every record is
// found at its place in a recorded body and changed there, so nested records are
// read as the API sends them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core_guilds/storefront/tests/read_outcome.h"

namespace core_guilds::storefront {
namespace {

using ::testing::HasSubstr;
using testing::Outcome;
using testing::outcome;
using testing::recorded_body;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

struct Key {
    std::string name;
    // True when a missing key and a null both read as absent; false when each of them is an error.
    bool optional = false;
};

// "id name? username": the keys in declared order, "?" after an optional one.
std::vector<Key> keys(const std::string& list) {
    std::vector<Key> result;
    std::istringstream words(list);
    for (std::string word; words >> word;) {
        // "name?" becomes {"name", true}. The mark has to come off before the push, since the name
        // is later compared with real JSON keys.
        const bool optional = word.ends_with('?');
        if (optional) word.pop_back();
        result.push_back({word, optional});
    }
    return result;
}

// One row per record type. A nested record is not read alone, so read and body belong to the
// answer that holds it, and place says what to change: GetStorefrontGuildsResponseItemsItem is
// tested by reading all of get_guilds.json with /items/0 altered.
struct Shape {
    std::string type;
    Outcome read;       // reads the whole body that holds the record
    std::string body;   // recorded body file
    // An empty pointer means the whole document, which is the place of a record that is the body
    // itself.
    std::string place;  // JSON pointer to the record in that body
    std::vector<Key> keys;
};

// The two literals are joined, so the first must end in a space; without it "mentions" and
// "mentionsEveryone" would become one key.
const std::string kMessage =
    "id channelId content deleted author? replyTo? threadRootId? alsoInChannel thread? mentions "
    "mentionsEveryone reactions editedAt? deletedAt? createdAt";
// Shared by the viewer of a followed thread and the viewer of a single thread.
const std::string kViewer = "following lastReadMessageId? unreadCount mentionCount";
const std::string kPage = "items nextCursor?";

// The message and its four nested records, at one of the six places.
void add_message_place(std::vector<Shape>& shapes, const std::string& type, Outcome read,
                       const std::string& body, const std::string& place) {
    // Nested type names add a suffix to the message's type, and nested places add a path to its
    // place. A message of type T at /items/0 so also gives TAuthor at /items/0/author and
    // TReactionsItem at /items/0/reactions/0, which needs a recorded message with a reaction.
    shapes.push_back({type, read, body, place, keys(kMessage)});
    shapes.push_back({type + "Author", read, body, place + "/author", keys("memberId name? username")});
    shapes.push_back(
        {type + "ReplyTo", read, body, place + "/replyTo", keys("id authorMemberId? excerpt? deleted")});
    shapes.push_back(
        {type + "Thread", read, body, place + "/thread", keys("replyCount lastReplyAt participants")});
    shapes.push_back({type + "ReactionsItem", read, body, place + "/reactions/0", keys("key count me")});
}

// Builds the table anew at each call. Six message places with five records each give 30 rows, and
// the other 21 records bring it to 51.
std::vector<Shape> all_shapes() {
    std::vector<Shape> shapes;
    const Outcome guilds = &outcome<GetStorefrontGuildsResponse>;
    shapes.push_back({"GetStorefrontGuildsResponse", guilds, "get_guilds.json", "", keys(kPage)});
    shapes.push_back({"GetStorefrontGuildsResponseItemsItem", guilds, "get_guilds.json", "/items/0",
                      keys("id name role memberCount createdAt")});

    shapes.push_back({"GetStorefrontProfileResponse", &outcome<GetStorefrontProfileResponse>,
                      "get_profile.json", "",
                      keys("id email username name? phone? avatarUrl? ageConfirmationRequired")});

    // Six rows share this reader and recording: the guild itself and the first element of each of
    // its five lists, so none of the recorded lists may be empty.
    const Outcome detail = &outcome<GetStorefrontGuildsByGuildIdResponse>;
    const std::string d = "GetStorefrontGuildsByGuildIdResponse";
    shapes.push_back(
        {d, detail, "get_guild_detail.json", "",
         keys("id name status role currentMemberId permissions members categories channels roles "
              "overwrites? viewerKey?")});
    shapes.push_back({d + "MembersItem", detail, "get_guild_detail.json", "/members/0",
                      keys("id name? username role joinedAt roleIds")});
    shapes.push_back(
        {d + "CategoriesItem", detail, "get_guild_detail.json", "/categories/0", keys("id name position")});
    shapes.push_back(
        {d + "ChannelsItem", detail, "get_guild_detail.json", "/channels/0",
         keys("id categoryId? kind name topic? position slowModeSeconds isDefaultVoice permissions "
              "unreadCount mentionCount")});
    shapes.push_back({d + "RolesItem", detail, "get_guild_detail.json", "/roles/0",
                      keys("id name color? position isDefault hoist mentionable permissions?")});
    shapes.push_back({d + "OverwritesItem", detail, "get_guild_detail.json", "/overwrites/0",
                      keys("id channelId roleId? memberId? allow deny")});

    shapes.push_back({"PostStorefrontGuildsByGuildIdTokenResponse",
                      &outcome<PostStorefrontGuildsByGuildIdTokenResponse>, "post_guild_token.json", "",
                      keys("token url identity")});

    const Outcome followed = &outcome<GetStorefrontGuildsByGuildIdThreadsResponse>;
    const std::string f = "GetStorefrontGuildsByGuildIdThreadsResponse";
    shapes.push_back({f, followed, "get_followed_threads.json", "", keys(kPage)});
    shapes.push_back(
        {f + "ItemsItem", followed, "get_followed_threads.json", "/items/0", keys("root viewer")});
    shapes.push_back(
        {f + "ItemsItemViewer", followed, "get_followed_threads.json", "/items/0/viewer", keys(kViewer)});
    add_message_place(shapes, f + "ItemsItemRoot", followed, "get_followed_threads.json", "/items/0/root");

    const Outcome voice = &outcome<GetStorefrontGuildsByGuildIdVoiceStatesResponse>;
    const std::string v = "GetStorefrontGuildsByGuildIdVoiceStatesResponse";
    shapes.push_back({v, voice, "get_voice_states.json", "", keys("available channels")});
    shapes.push_back({v + "ChannelsItem", voice, "get_voice_states.json", "/channels/0",
                      keys("channelId participantCount liveCount members?")});
    // Two lists deep: the first recorded channel must have a member.
    shapes.push_back({v + "ChannelsItemMembersItem", voice, "get_voice_states.json", "/channels/0/members/0",
                      keys("memberId isLive")});

    const Outcome messages = &outcome<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>;
    const std::string m = "GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse";
    shapes.push_back({m, messages, "get_channel_messages.json", "", keys(kPage)});
    add_message_place(shapes, m + "ItemsItem", messages, "get_channel_messages.json", "/items/0");

    // The answer is the message itself, so its place is empty and the nested places start at the
    // root, as /author does.
    add_message_place(shapes, "PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse",
                      &outcome<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>,
                      "post_channel_message.json", "");

    const Outcome thread =
        &outcome<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>;
    const std::string t = "GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse";
    shapes.push_back({t, thread, "get_thread.json", "", keys("root items nextCursor? viewer")});
    add_message_place(shapes, t + "Root", thread, "get_thread.json", "/root");
    add_message_place(shapes, t + "ItemsItem", thread, "get_thread.json", "/items/0");
    shapes.push_back({t + "Viewer", thread, "get_thread.json", "/viewer", keys(kViewer)});

    add_message_place(
        shapes, "PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse",
        &outcome<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>,
        "post_thread_reply.json", "");

    shapes.push_back({"ErrorBody", &outcome<ErrorBody>, "error_body.json", "", keys("error")});
    shapes.push_back({"ErrorDetail", &outcome<ErrorBody>, "error_body.json", "/error", keys("code message")});
    return shapes;
}

// The shape's body with the record at its place replaced by `change(record)`.
template <typename Change>
std::string changed(const Shape& shape, Change change) {
    Json body = Json::parse(recorded_body(shape.body));
    // A reference into body, so the assignment below alters the document that is dumped.
    auto& record = body[Json::json_pointer(shape.place)];
    // change gets a copy and returns the replacement, which may be of another kind, such as an
    // array or a string.
    record = change(Json(record));
    return body.dump();
}

Json value_read(const std::string& outcome_text) {
    EXPECT_THAT(outcome_text, StartsWith("ok ")) << outcome_text;
    // An error text is not JSON, and parsing it would throw. The failure is already recorded
    // above, so a null goes back and the test carries on.
    if (!outcome_text.starts_with("ok ")) return nullptr;
    return Json::parse(outcome_text.substr(3));
}

TEST(RecordShapesTest, TheTableCoversAllFiftyOneTypes) {
    // A set, so a type listed twice counts once and cannot make up for one left out.
    std::set<std::string> names;
    for (const auto& shape : all_shapes()) names.insert(shape.type);
    EXPECT_EQ(names.size(), 51u);
}

TEST(RecordShapesTest, EachRecordHasItsKeysRequiredAndOptionalUnderItsOwnName) {
    for (const auto& shape : all_shapes()) {
        SCOPED_TRACE(shape.type);
        const Json original = Json::parse(recorded_body(shape.body))[Json::json_pointer(shape.place)];
        std::vector<std::string> names;
        // ordered_json keeps the keys as they stand in the file; plain nlohmann::json would sort
        // them, and the declared order could not be checked.
        for (const auto& [key, _] : original.items()) names.push_back(key);
        std::vector<std::string> declared;
        for (const auto& key : shape.keys) declared.push_back(key.name);
        // Stops the test on a mismatch: erasing a key that was not recorded would change nothing,
        // and the array form below relies on this order.
        ASSERT_EQ(names, declared) << "the recorded body holds every key in declared order";
        const std::string as_recorded = shape.read(recorded_body(shape.body));
        ASSERT_THAT(as_recorded, StartsWith("ok "));

        for (const auto& key : shape.keys) {
            SCOPED_TRACE(key.name);
            const auto without = shape.read(changed(shape, [&](Json r) {
                r.erase(key.name);
                return r;
            }));
            const auto null = shape.read(changed(shape, [&](Json r) {
                r[key.name] = nullptr;
                return r;
            }));
            if (key.optional) {
                // Equal texts could also be two equal errors; value_read below rules that out by
                // requiring "ok ".
                EXPECT_EQ(without, null);
                EXPECT_TRUE(value_read(without)[Json::json_pointer(shape.place)][key.name].is_null());
            } else {
                // A missing key is a fault of the record, so the text has no key after the type
                // name.
                EXPECT_THAT(without, StartsWith(shape.type + ": missing field `" + key.name + "` at line 1"));
                // A null is a fault of the value, so the key follows the type name. The text after
                // "expected" is left open because it depends on the key's type.
                EXPECT_THAT(null,
                            StartsWith(shape.type + "." + key.name + ": invalid type: null, expected "));
            }
        }

        const auto as_array = [](Json r) {
            Json values = Json::array();
            for (auto& [_, value] : r.items()) values.push_back(value);
            return values;
        };
        // Only this record turns into an array; those around and inside it stay as they were. The
        // outcome writes objects either way, so the text must not change.
        EXPECT_EQ(shape.read(changed(shape, as_array)), as_recorded);

        const std::string count = std::to_string(shape.keys.size());
        // ErrorBody is the one record with a single key: its short form is [], and the text says
        // length 0 and "1 element".
        const std::string noun = shape.keys.size() == 1 ? " element" : " elements";
        const auto short_array = shape.read(changed(shape, [&](Json r) {
            Json values = as_array(r);
            // One value too few is an error even when the last key is optional: a page given as
            // [[]] fails, while {"items":[]} reads.
            values.erase(values.size() - 1);
            return values;
        }));
        EXPECT_THAT(short_array,
                    StartsWith(shape.type + ": invalid length " + std::to_string(shape.keys.size() - 1) +
                               ", expected struct " + shape.type + " with " + count + noun + " at "));
        // HasSubstr because the front of the text varies: a string in place of a nested record is
        // a fault of the key that holds it, so the text starts with the holder's type and that
        // key.
        EXPECT_THAT(shape.read(changed(shape, [](Json) { return Json("x"); })),
                    HasSubstr(": invalid type: string, expected struct " + shape.type + " at line 1"));
    }
}

struct Case {
    const char* what;
    Outcome read;
    std::string body;
    std::string expected;
};

// Cases particular to one record that the table above does not reach.
TEST(RecordShapesTest, ParticularValues) {
    const Outcome detail = &outcome<GetStorefrontGuildsByGuildIdResponse>;
    // Ends in a comma, so what follows must start with a key. It also opens the expected texts,
    // which works because it is compact and in declared order.
    const std::string detail_head =
        R"({"id":"g","name":"n","status":"s","role":"r","currentMemberId":"m","permissions":"p",)";
    // ROLES is a placeholder that the lambda below fills; the search is case-sensitive, so it does
    // not hit roleIds.
    const std::string member =
        R"({"id":"m","name":null,"username":"u","role":"r","joinedAt":"j","roleIds":ROLES})";
    const auto with_roles = [&](const std::string& roles) {
        std::string m = member;
        // 5 is the length of ROLES. With ["r",5] the list opens at column 170 of the finished
        // body, which puts the 5 at column 175, where the error points.
        m.replace(m.find("ROLES"), 5, roles);
        return detail_head + R"("members":[)" + m + R"(],"categories":[],"channels":[],"roles":[]})";
    };
    // The channel given as an array has 11 values for its 11 keys, so -3 lands on position and the
    // two nulls on categoryId and topic. In the viewer's array [true,null,0,0] the null is
    // lastReadMessageId.
    const std::vector<Case> cases = {
        {"an empty overwrites list is kept, apart from an absent one", detail,
         detail_head + R"("members":[],"categories":[],"channels":[],"roles":[],"overwrites":[]})",
         "ok " + detail_head +
             R"("members":[],"categories":[],"channels":[],"roles":[],"overwrites":[],"viewerKey":null})"},
        {"role ids hold texts only", detail, with_roles(R"(["r",5])"),
         "GetStorefrontGuildsByGuildIdResponseMembersItem.roleIds: invalid type: integer, expected a string "
         "at "
         "line 1 column 175"},
        {"a channel's kind is any text", detail,
         detail_head +
             R"("members":[],"categories":[],"channels":[["c",null,"text","n",null,-3,0,false,"p",0,0]],)"
             R"("roles":[]})",
         "ok " + detail_head +
             R"("members":[],"categories":[],"channels":[{"id":"c","categoryId":null,"kind":"text","name":"n",)"
             R"("topic":null,"position":-3,"slowModeSeconds":0,"isDefaultVoice":false,"permissions":"p",)"
             R"("unreadCount":0,"mentionCount":0}],"roles":[],"overwrites":null,"viewerKey":null})"},
        {"an empty member list is kept, apart from an absent one",
         &outcome<GetStorefrontGuildsByGuildIdVoiceStatesResponse>,
         R"({"available":false,"channels":[{"channelId":"c","participantCount":-1,"liveCount":0,"members":[]}]})",
         R"(ok {"available":false,"channels":[{"channelId":"c","participantCount":-1,"liveCount":0,"members":[]}]})"},
        {"the viewer in its array form", &outcome<GetStorefrontGuildsByGuildIdThreadsResponse>,
         R"({"items":[[)" + Json::parse(recorded_body("post_channel_message.json")).dump() +
             R"(,[true,null,0,0]]]})",
         R"(ok {"items":[{"root":)" + Json::parse(recorded_body("post_channel_message.json")).dump() +
             R"(,"viewer":{"following":true,"lastReadMessageId":null,"unreadCount":0,"mentionCount":0}}],)"
             R"("nextCursor":null})"},
        {"an error code is text", &outcome<ErrorBody>, R"({"error":{"code":404,"message":"m"}})",
         "ErrorDetail.code: invalid type: integer, expected a string at line 1 column 20"},
        {"a missing message names the detail", &outcome<ErrorBody>, R"({"error":{"code":"E"}})",
         "ErrorDetail: missing field `message` at line 1 column 21"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.body), c.expected) << c.what;
}

// One bad element fails the whole answer, however deep it lies.
TEST(RecordShapesTest, OneBadElementFailsTheWholeAnswer) {
    Json page = Json::parse(recorded_body("get_channel_messages.json"));
    page["items"].push_back(page["items"][0]);
    // The recording must hold at least two messages for index 2 to exist after the append; with
    // exactly two, it is the appended copy, and the good messages before it do not save the page.
    page["items"][2].erase("createdAt");
    EXPECT_THAT(
        outcome<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>(page.dump()),
        StartsWith("GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponseItemsItem: missing "
                   "field `createdAt`"));

    Json voice = Json::parse(recorded_body("get_voice_states.json"));
    // Changes the second member of the first channel, so the fault lies two lists deep; the
    // integer 1 does not pass for true.
    voice["channels"][0]["members"][1]["isLive"] = 1;
    // The error names the innermost type and key but no index, so it does not tell which member
    // was bad.
    EXPECT_THAT(
        outcome<GetStorefrontGuildsByGuildIdVoiceStatesResponse>(voice.dump()),
        StartsWith("GetStorefrontGuildsByGuildIdVoiceStatesResponseChannelsItemMembersItem.isLive: invalid "
                   "type: integer, expected a boolean"));
}

}  // namespace
}  // namespace core_guilds::storefront
