#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/message.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// The signed-in person's standing in one thread; the same shape in the followed
// threads and in a thread's answer.
template <TypeName Name>
struct Viewer {
    static constexpr auto kTypeName = Name;
    bool following = false;
    std::optional<std::string> last_read_message_id;
    std::int64_t unread_count = 0;
    std::int64_t mention_count = 0;

    static constexpr auto fields() {
        return std::tuple{
            Field{"following", &Viewer::following}, Field{"lastReadMessageId", &Viewer::last_read_message_id},
            Field{"unreadCount", &Viewer::unread_count}, Field{"mentionCount", &Viewer::mention_count}};
    }
    friend bool operator==(const Viewer&, const Viewer&) = default;
};

// One followed thread: its root message and the viewer's standing in it.
template <TypeName Name>
struct FollowedThread {
    static constexpr auto kTypeName = Name;
    using Root = Message<kNested<Name, "Root">>;
    using ViewerRecord = Viewer<kNested<Name, "Viewer">>;

    Root root;
    ViewerRecord viewer;

    static constexpr auto fields() {
        return std::tuple{Field{"root", &FollowedThread::root}, Field{"viewer", &FollowedThread::viewer}};
    }
    friend bool operator==(const FollowedThread&, const FollowedThread&) = default;
};

// One message's thread: the root, one page of replies, and the viewer's standing.
template <TypeName Name>
struct ThreadReplies {
    static constexpr auto kTypeName = Name;
    using Root = Message<kNested<Name, "Root">>;
    using Reply = Message<kNested<Name, "ItemsItem">>;
    using ViewerRecord = Viewer<kNested<Name, "Viewer">>;

    Root root;
    std::vector<Reply> items;
    std::optional<std::string> next_cursor;
    ViewerRecord viewer;

    static constexpr auto fields() {
        return std::tuple{Field{"root", &ThreadReplies::root}, Field{"items", &ThreadReplies::items},
                          Field{"nextCursor", &ThreadReplies::next_cursor},
                          Field{"viewer", &ThreadReplies::viewer}};
    }
    friend bool operator==(const ThreadReplies&, const ThreadReplies&) = default;
};

}  // namespace core_guilds::storefront
