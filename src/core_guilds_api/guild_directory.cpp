/*
 * Picks the name a member is shown by and builds a server's lookup tables from its guild record.
 * The constructor first fills lists that run in step by member position, then indexes the display
 * names and usernames as views into those lists, so the lists must not change afterwards. Lookups
 * go through the tables to a position and from there to the lists. They change nothing but two
 * atomic counters, which is why one directory can be shared.
 */
#include "core_guilds_api/guild_directory.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/white_space.h"
#include "core_guilds_api/own_person.h"

namespace core_guilds_api {
namespace {

// Characters that draw nothing by themselves: a name made of them and of white space is blank.
bool is_invisible(char32_t c) {
    return base::is_white_space(c) || c == U'\u00AD' || c == U'\u034F' || c == U'\u061C' || c == U'\u115F' ||
           c == U'\u1160' || c == U'\u17B4' || c == U'\u17B5' || c == U'\u180E' ||
           (c >= U'\u200B' && c <= U'\u200F') || (c >= U'\u202A' && c <= U'\u202E') ||
           (c >= U'\u2060' && c <= U'\u206F') || c == U'\u2800' || c == U'\u3164' ||
           (c >= U'\uFE00' && c <= U'\uFE0F') || c == U'\uFEFF' || c == U'\uFFA0' ||
           (c >= U'\U000E0000' && c <= U'\U000E0FFF');
}

// A printable ASCII character other than the space: a name that begins and ends with one has
// nothing to trim and something to show.
bool is_plain(char c) {
    return c > ' ' && c < '\x7F';
}

bool has_visible(std::string_view text) {
    // Most names are plain ASCII: a printable character other than the space settles it.
    if (std::ranges::any_of(text, is_plain)) return true;
    // Only text without a printable ASCII character gets this far. It is decoded one code point at
    // a time, and the first one that draws something settles it; two U+200B in a row, or an empty
    // text, end in false.
    for (std::size_t at = 0; at < text.size();) {
        const base::CodePoint c = base::decode_utf8_at(text, at);
        if (!is_invisible(c.value)) return true;
        at = c.end;
    }
    return false;
}

}  // namespace

std::optional<std::string_view> member_display_name_in(const std::optional<std::string>& name,
                                                       const std::string& username) {
    if (name) {
        // Shortcut for the usual name: with a plain character at both ends, "Al Bo" is returned
        // whole without trimming or decoding.
        if (!name->empty() && is_plain(name->front()) && is_plain(name->back())) return *name;
        const std::string_view trimmed = base::trim_white_space(*name);
        // Trimming takes off white space only, so a name of other invisible characters can survive
        // it and still has to be refused here in favour of the username.
        if (has_visible(trimmed)) return trimmed;
    }
    if (has_visible(username)) return username;
    return std::nullopt;
}

std::optional<std::string> member_display_name(const std::optional<std::string>& name,
                                               const std::string& username) {
    const auto display = member_display_name_in(name, username);
    // Copies the view into a string of its own, so the result may outlive the arguments.
    return display ? std::optional<std::string>(*display) : std::nullopt;
}

std::shared_ptr<const GuildDirectory> GuildDirectory::build(const Guild& guild,
                                                            std::string_view viewer_name) {
    return std::make_shared<const GuildDirectory>(guild, viewer_name);
}

GuildDirectory::GuildDirectory(const Guild& guild, std::string_view viewer_name)
    : current_member_id_(guild.current_member_id),
      viewer_name_(viewer_name),
      member_table_(guild.members.size()) {
    constexpr std::uint32_t kNone = core_guilds::KeyTable::kNone;
    std::vector<core_guilds::Person> named;
    std::vector<core_guilds::PersonId> members;
    named.reserve(guild.members.size());
    members.reserve(guild.members.size());
    named_at_.reserve(guild.members.size());
    usernames_.reserve(guild.members.size());
    // The lists are made whole first: the names below point into them. Only a repeated id's key is
    // read back, from the list as it stands.
    const auto id_at = [&](std::uint32_t at) -> std::string_view {
        // The own member is listed as OWN_PERSON_ID, whose text is not the key it was entered
        // under, so its key comes from `current_member_id_` instead.
        return at == own_at_ ? std::string_view(current_member_id_) : std::string_view(members[at].text());
    };
    const auto member_id_of = [&](std::size_t i) -> std::string_view { return guild.members[i].id; };
    member_table_.for_each_hashed(guild.members.size(), member_id_of, [&](std::size_t i, std::size_t hashed) {
        const Member& member = guild.members[i];
        const auto fresh = static_cast<std::uint32_t>(members.size());
        // The table answers `fresh` when the id is new and the earlier position when it is not.
        // For ids a, b, a the third record offers position 2, gets 0 back and is only counted.
        // Returning before any push keeps `members`, `named_at_` and `usernames_` the same length,
        // with one position meaning the same member in all three.
        if (member_table_.find_or_insert(member.id, hashed, fresh, id_at) != fresh) {
            ++repeated_;
            return;
        }
        const auto display = member_display_name_in(member.name, member.username);
        core_guilds::PersonId id(member.id);
        if (display) named.emplace_back(id, *display);
        // Links the member's position to its place in the shorter list of named members: if the
        // first and third of three members have a name, the entries are 0, kNone, 1.
        named_at_.push_back(display ? static_cast<std::uint32_t>(named.size() - 1) : kNone);
        if (member.id == current_member_id_) {
            own_at_ = fresh;
            members.push_back(OWN_PERSON_ID);
        } else {
            members.push_back(std::move(id));
        }
        // A username that is the display name already goes in once.
        usernames_.push_back(display && *display == member.username ? std::string() : member.username);
    });
    named_ = std::move(named);
    members_ = std::move(members);

    // Each member's display name, then its username.
    const std::size_t keys = 2 * members_.size();
    // Each member owns two keys, 2 * position for the display name and the odd number after it for
    // the username, so key 5 is the username of the member at position 2. Going through them in
    // this numbering lets one table hold both kinds of name.
    names_.reserve(keys);
    name_table_ = core_guilds::KeyTable(keys);
    const auto name_at = [&](std::uint32_t i) { return names_[i].name; };
    const auto key_of = [&](std::size_t key) -> std::string_view {
        const std::size_t member = key / 2;
        if (key % 2 == 1) return usernames_[member];
        return named_at_[member] == kNone ? std::string_view()
                                          : std::string_view(named_[named_at_[member]].name);
    };
    name_table_.for_each_hashed(keys, key_of, [&](std::size_t key, std::size_t hashed) {
        const std::string_view name = key_of(key);
        // An empty key is a member without a display name, or a username left out because it
        // equals the display name; neither may become something to look up.
        if (name.empty()) return;
        const std::string_view member_id = member_id_at(static_cast<std::uint32_t>(key / 2));
        longest_name_ = std::max(longest_name_, name.size());
        const auto fresh = static_cast<std::uint32_t>(names_.size());
        const std::uint32_t at = name_table_.find_or_insert(name, hashed, fresh, name_at);
        // A new name gets an entry with this member as its owner. When another member already
        // holds it, whether as display name or username, the entry keeps the first member's id and
        // is marked `several`, so a caller has to check that flag before using the id.
        if (at == fresh) {
            names_.push_back({name, {member_id}});
        } else if (names_[at].owners.member_id != member_id) {
            names_[at].owners.several = true;
        }
    });
}

// Gives back the id the server uses, also for the own member, whose entry in `members_` holds
// OWN_PERSON_ID. Lookups by id and the owners of names both depend on this.
std::string_view GuildDirectory::member_id_at(std::uint32_t position) const {
    return position == own_at_ ? std::string_view(current_member_id_)
                               : std::string_view(members_[position].text());
}

const std::string* GuildDirectory::name_of(std::string_view id) const {
    std::uint64_t compared = 0;
    const std::uint32_t at =
        member_table_.find(id, [&](std::uint32_t i) { return member_id_at(i); }, compared);
    // The counters only add up and order no other memory access, so relaxed is enough even with
    // lookups on several threads.
    comparisons_.fetch_add(compared, std::memory_order_relaxed);
    if (at == core_guilds::KeyTable::kNone || named_at_[at] == core_guilds::KeyTable::kNone) return nullptr;
    // Points into the directory's own list, so it is good only as long as the directory lives.
    return &named_[named_at_[at]].name;
}

const GuildDirectory::Owners* GuildDirectory::owners_of(std::string_view name) const {
    name_lookups_.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t compared = 0;
    const std::uint32_t at =
        name_table_.find(name, [&](std::uint32_t i) { return names_[i].name; }, compared);
    comparisons_.fetch_add(compared, std::memory_order_relaxed);
    return at == core_guilds::KeyTable::kNone ? nullptr : &names_[at].owners;
}

}  // namespace core_guilds_api
