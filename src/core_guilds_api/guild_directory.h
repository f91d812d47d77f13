#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_guilds/key_table.h"
#include "core_guilds/model.h"
#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

// A member's (or an author's) display name: `name` trimmed of white space when that leaves a visible
// character, else `username` as it stands when it holds one; absent when neither does (the person is
// then shown as the client shows someone it does not know).
std::optional<std::string> member_display_name(const std::optional<std::string>& name,
                                               const std::string& username);
// The same, as a view into `name` or `username`.
std::optional<std::string_view> member_display_name_in(const std::optional<std::string>& name,
                                                       const std::string& username);

// What the source keeps of one server to name its members without reading it again. Made once per
// detail read and shared, never changed: a send or a reaction looks members up in it without a copy.
class GuildDirectory {
public:
    // Each member id once, the first record holding: later records of an id are left out.
    static std::shared_ptr<const GuildDirectory> build(const Guild& guild, std::string_view viewer_name);

    GuildDirectory(const Guild& guild, std::string_view viewer_name);
    // Its names point into its own lists.
    GuildDirectory(const GuildDirectory&) = delete;
    GuildDirectory& operator=(const GuildDirectory&) = delete;

    [[nodiscard]] const std::string& current_member_id() const { return current_member_id_; }
    // The account's display name, not the server's member name.
    [[nodiscard]] const std::string& viewer_name() const { return viewer_name_; }
    // The members with a name to show, in the server's member order: id and display name.
    [[nodiscard]] const core_guilds::SharedList<core_guilds::Person>& named() const { return named_; }
    // Every member once, in the server's member order, the own member as OWN_PERSON_ID: the server's
    // member list, shared by its snapshots.
    [[nodiscard]] const core_guilds::SharedList<core_guilds::PersonId>& members() const { return members_; }
    // How many member records repeated an id that came before them.
    [[nodiscard]] std::size_t repeated_members() const { return repeated_; }

    // The display name of the member with `id`; null for an unknown member or one without a name.
    [[nodiscard]] const std::string* name_of(std::string_view id) const;
    // Who goes by `name` as display name or username: the member, or `several` when more than one does.
    struct Owners {
        std::string_view member_id;
        bool several = false;
    };
    // Null when nobody goes by `name`.
    [[nodiscard]] const Owners* owners_of(std::string_view name) const;
    // The longest display name or username in the server, in bytes.
    [[nodiscard]] std::size_t longest_name() const { return longest_name_; }
    // How many names were looked up, over the directory's life.
    [[nodiscard]] std::uint64_t name_lookups() const { return name_lookups_.load(); }
    // How many entries the lookups by id and by name compared with their key, over the directory's life.
    [[nodiscard]] std::uint64_t comparisons() const { return comparisons_.load(std::memory_order_relaxed); }

private:
    // The member id at a position of `members_`.
    [[nodiscard]] std::string_view member_id_at(std::uint32_t position) const;

    std::string current_member_id_;
    std::string viewer_name_;
    core_guilds::SharedList<core_guilds::Person> named_;
    core_guilds::SharedList<core_guilds::PersonId> members_;
    std::uint32_t own_at_ = core_guilds::KeyTable::kNone;  // the own member's position in `members_`
    core_guilds::KeyTable member_table_;                   // positions in `members_` by member id
    std::vector<std::uint32_t> named_at_;  // by position in `members_`: its place in `named_`, or kNone
    // The names below point into these and into `named_`; empty where it is the display name.
    std::vector<std::string> usernames_;
    struct Name {
        std::string_view name;
        Owners owners;  // its id points into `members_` or `current_member_id_`
    };
    std::vector<Name> names_;
    core_guilds::KeyTable name_table_;
    std::size_t longest_name_ = 0;
    std::size_t repeated_ = 0;
    mutable std::atomic<std::uint64_t> name_lookups_ = 0;
    mutable std::atomic<std::uint64_t> comparisons_ = 0;
};

}  // namespace core_guilds_api
