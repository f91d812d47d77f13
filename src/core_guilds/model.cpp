/*
 * Holds the behaviour behind the guild records: constructors, lookups by id, reaction counting and
 * small list helpers. Snapshot::person goes through PeopleIndex, which keeps a hash table of
 * positions and rebuilds it when the list's address or length no longer matches. The table is
 * published through an atomic shared pointer, so const lookups may run on several threads and
 * copies of an index share one table. The other lookups scan their lists from the front.
 */
#include "core_guilds/model.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "base/white_space.h"
#include "core_guilds/key_table.h"

namespace core_guilds {
namespace {

// Skips leading white space, then takes the run up to the next white space: "  Ana Maria" has
// begin 2 and run end 5, giving "Ana". An empty or all-white name comes back whole.
std::string first_word(std::string_view name) {
    // Read in place, an ASCII byte judged without decoding: a snapshot makes one of these per person.
    struct Char {
        bool space;
        std::size_t end;
    };
    const auto char_at = [&](std::size_t at) -> Char {
        const auto byte = static_cast<unsigned char>(name[at]);
        // '\t' to '\r' covers the five control characters that count as white space, so ASCII gets
        // the same answer as the decoded path.
        if (byte < 0x80) return {byte == ' ' || (byte >= '\t' && byte <= '\r'), at + 1};
        const base::CodePoint c = base::decode_utf8_at(name, at);
        return {base::is_white_space(c.value), c.end};
    };
    // The end of the run from `at` of characters that are (or are not) white space.
    const auto run_end = [&](std::size_t at, bool space) {
        while (at < name.size()) {
            const Char c = char_at(at);
            if (c.space != space) break;
            at = c.end;
        }
        return at;
    };
    const std::size_t begin = run_end(0, true);
    if (begin == name.size()) return std::string(name);
    return std::string(name.substr(begin, run_end(begin, false) - begin));
}

}  // namespace

Person::Person(std::string_view id_, std::string_view name_)
    : id(id_), name(name_), first_name(first_word(name_)) {}

Person::Person(PersonId id_, std::string_view name_)
    : id(std::move(id_)), name(name_), first_name(first_word(name_)) {}

// `storage` and `length` identify the list the positions were made for; `storage` is only
// compared, not read through. The counter is mutable and atomic because lookups on a const table
// shared by several threads add to it.
struct PeopleIndex::Table {
    const Person* storage = nullptr;
    std::size_t length = 0;
    KeyTable positions;
    mutable std::atomic<std::uint64_t> comparisons = 0;

    // The position of the first person with `id`, or KeyTable::kNone.
    [[nodiscard]] std::uint32_t find(const std::vector<Person>& people, const PersonId& id) const {
        std::uint64_t compared = 0;
        const std::uint32_t at = positions.find(
            id.text(), [&](std::uint32_t i) -> std::string_view { return people[i].id.text(); }, compared);
        // Added once per lookup rather than once per entry. Relaxed order is enough, as no other
        // data depends on the count.
        comparisons.fetch_add(compared, std::memory_order_relaxed);
        return at;
    }
};

// An atomic can't be copied as a whole, so the pointer is loaded and stored; both indexes then use
// the same table and its counter.
PeopleIndex& PeopleIndex::operator=(const PeopleIndex& other) {
    table_.store(other.table_.load());
    return *this;
}

PeopleIndex::~PeopleIndex() = default;

// The KeyTable doesn't grow, so it is sized for the whole list up front; its probing relies on
// free slots to end a failed lookup.
std::shared_ptr<const PeopleIndex::Table> PeopleIndex::table_for(const std::vector<Person>& people) const {
    KeyTable positions(people.size());
    const auto id_at = [&](std::size_t i) -> std::string_view { return people[i].id.text(); };
    // The first of a repeated id stays, as a search from the front would find.
    positions.for_each_hashed(people.size(), id_at, [&](std::size_t i, std::size_t hashed) {
        positions.find_or_insert(people[i].id.text(), hashed, static_cast<std::uint32_t>(i), id_at);
    });
    return store(people, std::move(positions));
}

std::shared_ptr<const PeopleIndex::Table> PeopleIndex::store(const std::vector<Person>& people,
                                                             KeyTable positions) const {
    // The table is filled completely before it is published, so other threads see either the old
    // table or a finished one. Two threads may both build one; the later store stays, and each
    // caller can still use the table returned to it.
    auto table = std::make_shared<Table>();
    table->storage = people.data();
    table->length = people.size();
    table->positions = std::move(positions);
    table_.store(table);
    return table;
}

void PeopleIndex::adopt(const std::vector<Person>& people, KeyTable positions) const {
    (void)store(people, std::move(positions));
}

void PeopleIndex::prepare(const std::vector<Person>& people) const {
    const std::shared_ptr<const Table> table = table_.load();
    if (!table || table->storage != people.data() || table->length != people.size()) (void)table_for(people);
}

std::uint64_t PeopleIndex::comparisons() const {
    const std::shared_ptr<const Table> table = table_.load();
    return table ? table->comparisons.load(std::memory_order_relaxed) : 0;
}

const Person* PeopleIndex::find(const std::vector<Person>& people, const PersonId& id) const {
    // This local handle keeps the table alive for the lookup even if another thread replaces it
    // meanwhile.
    std::shared_ptr<const Table> table = table_.load();
    if (!table || table->storage != people.data() || table->length != people.size()) {
        table = table_for(people);
    }
    const std::uint32_t at = table->find(people, id);
    // The result points into `people`, so it lasts only as long as that list's storage.
    return at == KeyTable::kNone ? nullptr : &people[at];
}

const Person* Snapshot::person(const PersonId& id) const {
    return people_index.find(people.items(), id);
}

const Server* Snapshot::server(const ServerId& id) const {
    const auto it = std::ranges::find(servers, id, &Server::id);
    return it == servers.end() ? nullptr : &*it;
}

Room::Room(std::string_view id_, std::string_view name_) : id(id_), name(name_) {}

Channel::Channel(std::string_view name_, std::string_view topic_) : id(name_), name(name_), topic(topic_) {}

Server::Server(std::string_view id_, std::string_view name_, std::string_view initials_)
    : id(id_), name(name_), initials(initials_) {}

// Works only on a temporary or moved server, whose contents are moved into the result.
Server Server::with_members(std::initializer_list<std::string_view> ids) && {
    members.clear();
    for (const auto id_text : ids) members.emplace_back(id_text);
    return std::move(*this);
}

Message::Message(std::string_view id_, std::string_view author_, std::string_view time_,
                 std::string_view text_)
    : id(id_), author(author_), time(time_), text(text_) {}

// Only a change of `me` moves the count, so repeating a call is harmless. A chip at 3 without the
// user goes to 4 when set and stays 4 when set again; a chip at 1 held by the user goes to 0 when
// cleared and is removed.
void Message::set_reaction(std::string_view key, bool on) {
    const auto chip = std::ranges::find_if(reactions, [&](const MessageReaction& r) { return r.key == key; });
    if (chip != reactions.end()) {
        if (chip->me != on) {
            chip->me = on;
            if (on) {
                // At the maximum the count stays put; wrapping to 0 would make the erase below
                // drop the chip.
                if (chip->count < std::numeric_limits<std::uint32_t>::max()) ++chip->count;
            } else if (chip->count > 0) {
                --chip->count;
            }
        }
    } else if (on) {
        reactions.push_back({std::string(key), 1, true});
    }
    // Runs on every call, so it also drops zero-count chips under other keys.
    std::erase_if(reactions, [](const MessageReaction& r) { return r.count == 0; });
}

// Clamps before narrowing: with a 64-bit size_t, 5,000,000,000 gives 4,294,967,295 instead of its
// low 32 bits.
std::uint32_t saturating_count(std::size_t count) {
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    return count > kMax ? kMax : static_cast<std::uint32_t>(count);
}

void remove_person(std::vector<RoomMember>& people, const PersonId& person) {
    std::erase_if(people, [&](const RoomMember& m) { return m.person == person; });
}

// Looks only at the given messages themselves; those inside their `replies` are not searched.
std::vector<const Message*> unread_mentions(const std::vector<Message>& messages) {
    std::vector<const Message*> out;
    for (const auto& m : messages) {
        if (m.unread && m.mentions_me) out.push_back(&m);
    }
    return out;
}

}  // namespace core_guilds
