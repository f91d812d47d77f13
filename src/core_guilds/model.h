#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_guilds/ids.h"
#include "core_guilds/shared_list.h"

// The plain guild model every source hands out and every view reads: value
// records without locks, callbacks or references to any source.
namespace core_guilds {

class KeyTable;

struct Person {
    PersonId id;
    std::string name;
    // The first White_Space-separated word of `name`; the whole name when it has none.
    std::string first_name;

    Person(std::string_view id, std::string_view name);
    Person(PersonId id, std::string_view name);
    bool operator==(const Person&) const = default;
};

struct RoomMember {
    PersonId person;
    bool microphone = false;
    bool live = false;
    bool operator==(const RoomMember&) const = default;
};

// A voice room.
struct Room {
    RoomId id;
    std::string name;
    std::vector<RoomMember> people;  // in arrival order

    Room(std::string_view id, std::string_view name);
    bool operator==(const Room&) const = default;
};

// A text channel.
struct Channel {
    ChannelId id;
    std::string name;
    std::string topic;
    std::uint32_t unread = 0;
    std::uint32_t mentions = 0;

    // The id and the name are both `name`.
    Channel(std::string_view name, std::string_view topic);
    bool operator==(const Channel&) const = default;
};

// One guild.
struct Server {
    ServerId id;
    std::string name;
    std::string initials;
    std::vector<Room> rooms;
    std::vector<Channel> channels;
    SharedList<PersonId> members;  // shared by the snapshot's copies
    // The mascot bust variant that stands for the server.
    std::optional<std::string> mascot_text;

    Server(std::string_view id, std::string_view name, std::string_view initials);
    // This server with `members` replaced by the given ids, in order.
    Server with_members(std::initializer_list<std::string_view> ids) &&;
    bool operator==(const Server&) const = default;
};

// Where each person of a list stands, by id: made on the first lookup (or by `prepare`), and again once
// the list holds other storage or another length. Copies share it; it
// takes no part in equality. A snapshot is made anew, not edited after its first lookup: an entry given
// a new id in place goes unfound until the list changes its length.
class PeopleIndex {
public:
    PeopleIndex() = default;
    PeopleIndex(const PeopleIndex& other) : table_(other.table_.load()) {}
    PeopleIndex& operator=(const PeopleIndex& other);
    ~PeopleIndex();

    // The first person of `people` with `id`; null when none has it.
    [[nodiscard]] const Person* find(const std::vector<Person>& people, const PersonId& id) const;
    // Makes the table now, so the first lookup finds it made (a source does this on its own thread).
    void prepare(const std::vector<Person>& people) const;
    // Takes `positions` as the table of `people` as they stand: made along with the list, each id under
    // its first person's position.
    void adopt(const std::vector<Person>& people, KeyTable positions) const;
    // How many people's ids the lookups through this table compared, over all its copies.
    [[nodiscard]] std::uint64_t comparisons() const;
    bool operator==(const PeopleIndex&) const { return true; }

private:
    struct Table;
    [[nodiscard]] std::shared_ptr<const Table> table_for(const std::vector<Person>& people) const;
    std::shared_ptr<const Table> store(const std::vector<Person>& people, KeyTable positions) const;

    // Atomic: two threads may read one snapshot, and the first lookup writes.
    mutable std::atomic<std::shared_ptr<const Table>> table_;
};

struct Snapshot {
    SharedList<Person> people;  // shared by the snapshot's copies
    std::vector<Server> servers;
    std::optional<PersonId> me;  // absent while nobody is signed in
    PeopleIndex people_index;    // for person(): a lookup costs the same among 20 people or 40,000

    // The person or server with `id`; null when this snapshot has none.
    [[nodiscard]] const Person* person(const PersonId& id) const;
    [[nodiscard]] const Server* server(const ServerId& id) const;
    bool operator==(const Snapshot&) const = default;
};

struct CalendarDate {
    std::int32_t year = 0;
    std::uint32_t month = 1;
    std::uint32_t day = 1;
    bool operator==(const CalendarDate&) const = default;
};

enum class SendState : std::uint8_t { Sent = 0, Sending = 1, Failed = 2 };

// One reaction chip under a message; keys compare byte for byte.
struct MessageReaction {
    std::string key;
    std::uint32_t count = 0;
    bool me = false;
    bool operator==(const MessageReaction&) const = default;
};

struct Message {
    MessageId id;
    PersonId author;
    std::optional<std::string> author_name;
    std::string time;  // display text, formatted by the source; may be empty
    std::optional<CalendarDate> date;
    std::string text;
    std::optional<MessageId> reply_to;  // a quoted reply, not a thread
    std::vector<Message> replies;       // the thread under this message, oldest first
    std::vector<MessageReaction> reactions;
    bool unread = false;
    bool mentions_me = false;
    bool edited = false;
    SendState send_state = SendState::Sent;

    Message(std::string_view id, std::string_view author, std::string_view time, std::string_view text);

    // Sets or clears the user's own reaction `key`, then drops every chip nobody holds.
    void set_reaction(std::string_view key, bool on);

    bool operator==(const Message&) const = default;
};

// What the user sends.
struct NewMessage {
    std::string text;
    std::optional<MessageId> reply_to;
    std::optional<MessageId> thread_root;  // present for a reply inside that thread
    bool operator==(const NewMessage&) const = default;
};

// What happened, for one entry of the home page's For you list.
struct ThreadActivityKind {
    // An unread message mentions the user.
    struct Mention {
        MessageId message;
        bool operator==(const Mention&) const = default;
    };
    // A thread has replies.
    struct Thread {
        std::uint32_t replies = 0;
        MessageId root;
        bool operator==(const Thread&) const = default;
    };
    // A channel has unread messages and no unread mention.
    struct UnreadChannel {
        std::uint32_t count = 0;
        bool operator==(const UnreadChannel&) const = default;
    };
    using Value = std::variant<Mention, Thread, UnreadChannel>;  // in tag order

    Value value;
    bool operator==(const ThreadActivityKind&) const = default;
};

struct ThreadActivity {
    ServerId server;
    ChannelId channel;
    ThreadActivityKind kind;
    std::string text;
    std::optional<std::string> time;
    std::optional<PersonId> author;  // who wrote the mentioning message
    bool operator==(const ThreadActivity&) const = default;
};

// A count as 32 bits, stopping at the largest value.
std::uint32_t saturating_count(std::size_t count);

// Removes every member who is `person`, keeping the others' order.
void remove_person(std::vector<RoomMember>& people, const PersonId& person);

// The messages that are unread and mention the user, in list order. The
// pointers stay valid while `messages` is unchanged.
std::vector<const Message*> unread_mentions(const std::vector<Message>& messages);

}  // namespace core_guilds
