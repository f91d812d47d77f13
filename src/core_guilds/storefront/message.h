/*
 * Declares a message and the records nested in it: its author, the message it replies to, its
 * thread summary and its reactions. The message derives the names of the nested types from its
 * own, so each place of the API gets a complete set of distinct types from one definition. The
 * reader walks fields() to fill the members, and optional ones stay empty when their key is
 * missing or null.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// One message as the API sends it. The same shape stands at six places of the API;
// each place instantiates these templates under its own name (see records.h).

template <TypeName Name>
struct MessageAuthor {
    static constexpr auto kTypeName = Name;
    std::string member_id;
    std::optional<std::string> name;
    std::string username;

    static constexpr auto fields() {
        return std::tuple{Field{"memberId", &MessageAuthor::member_id}, Field{"name", &MessageAuthor::name},
                          Field{"username", &MessageAuthor::username}};
    }
    friend bool operator==(const MessageAuthor&, const MessageAuthor&) = default;
};

template <TypeName Name>
struct MessageReplyTo {
    static constexpr auto kTypeName = Name;
    std::string id;
    // This and the excerpt may be empty independently of the deleted flag; the type enforces no
    // link between them, so check each before use.
    std::optional<std::string> author_member_id;
    std::optional<std::string> excerpt;
    bool deleted = false;

    static constexpr auto fields() {
        return std::tuple{
            Field{"id", &MessageReplyTo::id}, Field{"authorMemberId", &MessageReplyTo::author_member_id},
            Field{"excerpt", &MessageReplyTo::excerpt}, Field{"deleted", &MessageReplyTo::deleted}};
    }
    friend bool operator==(const MessageReplyTo&, const MessageReplyTo&) = default;
};

template <TypeName Name>
struct MessageThread {
    static constexpr auto kTypeName = Name;
    std::int64_t reply_count = 0;
    // Required whenever the thread object is present; a message without a thread leaves out the
    // whole object or sends null.
    std::string last_reply_at;
    std::vector<std::string> participants;

    static constexpr auto fields() {
        return std::tuple{Field{"replyCount", &MessageThread::reply_count},
                          Field{"lastReplyAt", &MessageThread::last_reply_at},
                          Field{"participants", &MessageThread::participants}};
    }
    friend bool operator==(const MessageThread&, const MessageThread&) = default;
};

template <TypeName Name>
struct MessageReaction {
    static constexpr auto kTypeName = Name;
    std::string key;
    std::int64_t count = 0;
    bool me = false;

    static constexpr auto fields() {
        return std::tuple{Field{"key", &MessageReaction::key}, Field{"count", &MessageReaction::count},
                          Field{"me", &MessageReaction::me}};
    }
    friend bool operator==(const MessageReaction&, const MessageReaction&) = default;
};

template <TypeName Name>
struct Message {
    // With a name X, the nested types are named from X and the suffixes Author, ReplyTo, Thread
    // and ReactionsItem. Two messages of different names therefore also have authors of different
    // types.
    static constexpr auto kTypeName = Name;
    using Author = MessageAuthor<kNested<Name, "Author">>;
    using ReplyTo = MessageReplyTo<kNested<Name, "ReplyTo">>;
    using Thread = MessageThread<kNested<Name, "Thread">>;
    using Reaction = MessageReaction<kNested<Name, "ReactionsItem">>;

    std::string id;
    std::string channel_id;
    std::string content;
    bool deleted = false;
    // May be null as a whole, but an author that is present must be complete: {"memberId":"m1"}
    // lacks username and fails the entire message, not just this member.
    std::optional<Author> author;
    std::optional<ReplyTo> reply_to;
    std::optional<std::string> thread_root_id;
    bool also_in_channel = false;
    std::optional<Thread> thread;
    // Required like reactions, so a message that mentions nobody must send an empty list rather
    // than leave out the key.
    std::vector<std::string> mentions;
    bool mentions_everyone = false;
    std::vector<Reaction> reactions;
    // Independent of the other timestamps: no value means that the key was missing or null, and no
    // order between the times is checked.
    std::optional<std::string> edited_at;
    std::optional<std::string> deleted_at;
    std::string created_at;  // timestamps stay the texts that came

    // Each of the fifteen members has an entry. A new member needs one too, and as a non-optional
    // type it would make every body without its key fail.
    static constexpr auto fields() {
        return std::tuple{Field{"id", &Message::id},
                          Field{"channelId", &Message::channel_id},
                          Field{"content", &Message::content},
                          Field{"deleted", &Message::deleted},
                          Field{"author", &Message::author},
                          Field{"replyTo", &Message::reply_to},
                          Field{"threadRootId", &Message::thread_root_id},
                          Field{"alsoInChannel", &Message::also_in_channel},
                          Field{"thread", &Message::thread},
                          Field{"mentions", &Message::mentions},
                          Field{"mentionsEveryone", &Message::mentions_everyone},
                          Field{"reactions", &Message::reactions},
                          Field{"editedAt", &Message::edited_at},
                          Field{"deletedAt", &Message::deleted_at},
                          Field{"createdAt", &Message::created_at}};
    }
    // Timestamps are compared as texts, so the same instant written in two ways makes two messages
    // unequal.
    friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace core_guilds::storefront
