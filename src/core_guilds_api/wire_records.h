/*
 * Plain value types for the API's answers, built up from small records to whole pages. Each
 * struct's `fields()` pairs a wire key with a pointer to the member that holds its value, so
 * generic code can walk a record without code written for that type. Nested records carry their
 * own list, so a walk can go on from a page into its messages and from there into their authors
 * and reactions. Beyond that list, a type name and memberwise equality, the structs have no
 * behaviour. A member left out of `fields()` still compiles and still counts in equality, but code
 * that walks the list does not see it.
 */
#pragma once

// The source's own reduced view of the API's answers: only what the guild source and its mapping
// use. Each record lists its keys in declared order (`fields()`); a std::optional member may be
// missing or null, every other one is required. Read by `read_wire` (wire_read.h).

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"
#include "core_guilds/storefront/voice.h"

namespace core_guilds_api {

using core_guilds::storefront::Field;
using core_guilds::storefront::TypeName;

// An entry of `GuildPage`, reduced to the id; the name, members and channels are held by `Guild`.
struct GuildItem {
    static constexpr TypeName kTypeName{"GuildItem"};
    std::string id;

    // Even a single key comes in a tuple, so code that walks the fields meets the same shape as in
    // the larger records.
    static constexpr auto fields() { return std::tuple{Field{"id", &GuildItem::id}}; }
    friend bool operator==(const GuildItem&, const GuildItem&) = default;
};

struct GuildPage {
    static constexpr TypeName kTypeName{"GuildPage"};
    std::vector<GuildItem> items;
    // Empty when the key is missing or null, which is not the same state as a present but empty
    // text; test the optional, not the string.
    std::optional<std::string> next_cursor;

    // The text is the wire's spelling and the pointer says where the value goes, so renaming
    // `next_cursor` leaves the wire key `nextCursor` as it is.
    static constexpr auto fields() {
        return std::tuple{Field{"items", &GuildPage::items}, Field{"nextCursor", &GuildPage::next_cursor}};
    }
    // Vectors compare element by element, so the same items in another order make unequal pages.
    friend bool operator==(const GuildPage&, const GuildPage&) = default;
};

struct Member {
    static constexpr TypeName kTypeName{"Member"};
    std::string id;
    // Optional while `username` is required, so a record that was read has a username even when
    // this is empty.
    std::optional<std::string> name;
    std::string username;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &Member::id}, Field{"name", &Member::name},
                          Field{"username", &Member::username}};
    }
    friend bool operator==(const Member&, const Member&) = default;
};

struct GuildChannel {
    static constexpr TypeName kTypeName{"GuildChannel"};
    std::string id;
    std::string kind;  // as the API writes it; the mapping decides what it means
    std::string name;
    std::optional<std::string> topic;
    // The initial values here and below keep a default-constructed record from holding
    // indeterminate numbers. They do not make the key optional; only the std::optional type does
    // that.
    std::int64_t position = 0;
    bool is_default_voice = false;
    std::int64_t unread_count = 0;
    std::int64_t mention_count = 0;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildChannel::id},
                          Field{"kind", &GuildChannel::kind},
                          Field{"name", &GuildChannel::name},
                          Field{"topic", &GuildChannel::topic},
                          Field{"position", &GuildChannel::position},
                          Field{"isDefaultVoice", &GuildChannel::is_default_voice},
                          Field{"unreadCount", &GuildChannel::unread_count},
                          Field{"mentionCount", &GuildChannel::mention_count}};
    }
    friend bool operator==(const GuildChannel&, const GuildChannel&) = default;
};

// `Member` and `GuildChannel` have to be defined above this struct, because the defaulted equality
// of its vectors needs complete types.
struct Guild {
    static constexpr TypeName kTypeName{"Guild"};
    std::string id;
    std::string name;
    // Held as an id rather than a nested `Member`; the record itself does not tie it to an entry
    // of `members`.
    std::string current_member_id;
    std::vector<Member> members;
    std::vector<GuildChannel> channels;  // text and voice alike

    static constexpr auto fields() {
        return std::tuple{Field{"id", &Guild::id}, Field{"name", &Guild::name},
                          Field{"currentMemberId", &Guild::current_member_id},
                          Field{"members", &Guild::members}, Field{"channels", &Guild::channels}};
    }
    friend bool operator==(const Guild&, const Guild&) = default;
};

using VoiceMember = core_guilds::storefront::VoiceMember<"VoiceMember">;

// Names its channel by id alone; the name and kind are in the `GuildChannel` records of a `Guild`.
struct VoiceChannel {
    static constexpr TypeName kTypeName{"VoiceChannel"};
    std::string channel_id;
    // A value of its own, not derived from `members`, so a count is there even when the list is
    // absent.
    std::int64_t participant_count = 0;
    std::int64_t live_count = 0;
    std::optional<std::vector<VoiceMember>> members;  // absent differs from empty

    static constexpr auto fields() {
        return std::tuple{Field{"channelId", &VoiceChannel::channel_id},
                          Field{"participantCount", &VoiceChannel::participant_count},
                          Field{"liveCount", &VoiceChannel::live_count},
                          Field{"members", &VoiceChannel::members}};
    }
    // The optional takes part in equality: an absent `members` and an empty list compare unequal.
    friend bool operator==(const VoiceChannel&, const VoiceChannel&) = default;
};

struct VoiceStates {
    static constexpr TypeName kTypeName{"VoiceStates"};
    // Separate from the list, so an empty `channels` with `available` true can be told from one
    // with it false.
    bool available = false;
    std::vector<VoiceChannel> channels;

    static constexpr auto fields() {
        return std::tuple{Field{"available", &VoiceStates::available},
                          Field{"channels", &VoiceStates::channels}};
    }
    friend bool operator==(const VoiceStates&, const VoiceStates&) = default;
};

// `token` is a credential: nothing logs it or shows it.
using VoiceToken = core_guilds::storefront::VoiceToken<"VoiceToken">;

// Holds the same three facts as `Member`, but the id's key is `memberId` here and `id` there, so
// the two cannot share one field list.
struct Author {
    static constexpr TypeName kTypeName{"Author"};
    std::string member_id;
    std::optional<std::string> name;
    std::string username;

    static constexpr auto fields() {
        return std::tuple{Field{"memberId", &Author::member_id}, Field{"name", &Author::name},
                          Field{"username", &Author::username}};
    }
    friend bool operator==(const Author&, const Author&) = default;
};

// Only the id is kept, so the quoted message's text and author have to come from elsewhere.
struct Quote {
    static constexpr TypeName kTypeName{"Quote"};
    std::string id;

    static constexpr auto fields() { return std::tuple{Field{"id", &Quote::id}}; }
    friend bool operator==(const Quote&, const Quote&) = default;
};

struct ThreadSummary {
    static constexpr TypeName kTypeName{"ThreadSummary"};
    std::int64_t reply_count = 0;
    // Required once a summary is present; a message without a summary leaves the whole
    // `WireMessage::thread` empty instead.
    std::string last_reply_at;

    static constexpr auto fields() {
        return std::tuple{Field{"replyCount", &ThreadSummary::reply_count},
                          Field{"lastReplyAt", &ThreadSummary::last_reply_at}};
    }
    friend bool operator==(const ThreadSummary&, const ThreadSummary&) = default;
};

struct WireReaction {
    static constexpr TypeName kTypeName{"WireReaction"};
    std::string key;
    std::int64_t count = 0;
    // Carried beside `count`, not derived from it, so code that changes one has to keep the other
    // in step.
    bool me = false;

    static constexpr auto fields() {
        return std::tuple{Field{"key", &WireReaction::key}, Field{"count", &WireReaction::count},
                          Field{"me", &WireReaction::me}};
    }
    friend bool operator==(const WireReaction&, const WireReaction&) = default;
};

// Shared by `MessagePage`, `Thread` and `Followed`, so a key added or made required here changes
// what all three accept.
struct WireMessage {
    static constexpr TypeName kTypeName{"WireMessage"};
    std::string id;
    std::string channel_id;
    std::string content;
    bool deleted = false;
    // May be empty, so code that uses a message has to cope with having no author; the type does
    // not link this to `deleted`.
    std::optional<Author> author;
    std::optional<Quote> reply_to;
    std::optional<ThreadSummary> thread;
    // Required like `reactions`: a message without mentions has an empty list, not a missing key.
    std::vector<std::string> mentions;
    bool mentions_everyone = false;
    std::vector<WireReaction> reactions;
    std::optional<std::string> edited_at;  // timestamps stay the API's texts
    std::string created_at;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &WireMessage::id},
                          Field{"channelId", &WireMessage::channel_id},
                          Field{"content", &WireMessage::content},
                          Field{"deleted", &WireMessage::deleted},
                          Field{"author", &WireMessage::author},
                          Field{"replyTo", &WireMessage::reply_to},
                          Field{"thread", &WireMessage::thread},
                          Field{"mentions", &WireMessage::mentions},
                          Field{"mentionsEveryone", &WireMessage::mentions_everyone},
                          Field{"reactions", &WireMessage::reactions},
                          Field{"editedAt", &WireMessage::edited_at},
                          Field{"createdAt", &WireMessage::created_at}};
    }
    // Goes down through the nested records, so a single reaction count moving from 2 to 3 makes
    // two messages unequal.
    friend bool operator==(const WireMessage&, const WireMessage&) = default;
};

struct MessagePage {
    static constexpr TypeName kTypeName{"MessagePage"};
    std::vector<WireMessage> items;
    std::optional<std::string> next_cursor;

    static constexpr auto fields() {
        return std::tuple{Field{"items", &MessagePage::items},
                          Field{"nextCursor", &MessagePage::next_cursor}};
    }
    friend bool operator==(const MessagePage&, const MessagePage&) = default;
};

// Unlike `MessagePage` it has no cursor, so the record cannot tell whether more replies exist.
struct Thread {
    static constexpr TypeName kTypeName{"Thread"};
    std::vector<WireMessage> items;  // the replies

    static constexpr auto fields() { return std::tuple{Field{"items", &Thread::items}}; }
    friend bool operator==(const Thread&, const Thread&) = default;
};

struct Viewer {
    static constexpr TypeName kTypeName{"Viewer"};
    std::int64_t unread_count = 0;

    static constexpr auto fields() { return std::tuple{Field{"unreadCount", &Viewer::unread_count}}; }
    friend bool operator==(const Viewer&, const Viewer&) = default;
};

// Both parts are plain members, so an entry needs its root message as well as its viewer state.
struct Followed {
    static constexpr TypeName kTypeName{"Followed"};
    WireMessage root;
    Viewer viewer;

    static constexpr auto fields() {
        return std::tuple{Field{"root", &Followed::root}, Field{"viewer", &Followed::viewer}};
    }
    friend bool operator==(const Followed&, const Followed&) = default;
};

struct FollowedPage {
    static constexpr TypeName kTypeName{"FollowedPage"};
    std::vector<Followed> items;

    static constexpr auto fields() { return std::tuple{Field{"items", &FollowedPage::items}}; }
    friend bool operator==(const FollowedPage&, const FollowedPage&) = default;
};

}  // namespace core_guilds_api
