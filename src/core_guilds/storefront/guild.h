/*
 * Declares the records for a server in a list and for a server in detail, as plain structs that
 * hold data and no logic. Each one lists its JSON keys in fields(), and that list drives the
 * reading, where a member's type decides whether its key may be missing. The detail record holds
 * the member, category, channel, role and overwrite records in lists. Every template takes its
 * type name as a parameter, so one shape can serve several places of the API and still be named
 * precisely in an error.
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

// One server in the list of the person's servers.
template <TypeName Name>
struct GuildSummary {
    // The name is part of the type, so two instantiations with different names are distinct types
    // that cannot be assigned to each other, even though their members match.
    static constexpr auto kTypeName = Name;
    std::string id;
    std::string name;
    std::string role;
    // The zero gives a default-constructed record a definite value before the reader fills it;
    // numbers and booleans would otherwise start out indeterminate.
    std::int64_t member_count = 0;
    std::string created_at;

    // Pairs the camelCase key of the JSON with the snake_case member. A member left out of this
    // list is neither read nor reported as missing and silently keeps its default.
    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildSummary::id}, Field{"name", &GuildSummary::name},
                          Field{"role", &GuildSummary::role},
                          Field{"memberCount", &GuildSummary::member_count},
                          Field{"createdAt", &GuildSummary::created_at}};
    }
    friend bool operator==(const GuildSummary&, const GuildSummary&) = default;
};

template <TypeName Name>
struct GuildMember {
    static constexpr auto kTypeName = Name;
    std::string id;
    // Empty both when the key is missing and when it is null, so code that shows a member needs a
    // fallback such as username, which is required.
    std::optional<std::string> name;
    std::string username;
    std::string role;
    std::string joined_at;
    // The list itself is required, though it may be empty: "roleIds":[] is accepted, while a
    // missing or null roleIds fails the read.
    std::vector<std::string> role_ids;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildMember::id},
                          Field{"name", &GuildMember::name},
                          Field{"username", &GuildMember::username},
                          Field{"role", &GuildMember::role},
                          Field{"joinedAt", &GuildMember::joined_at},
                          Field{"roleIds", &GuildMember::role_ids}};
    }
    friend bool operator==(const GuildMember&, const GuildMember&) = default;
};

template <TypeName Name>
struct GuildCategory {
    static constexpr auto kTypeName = Name;
    std::string id;
    std::string name;
    std::int64_t position = 0;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildCategory::id}, Field{"name", &GuildCategory::name},
                          Field{"position", &GuildCategory::position}};
    }
    friend bool operator==(const GuildCategory&, const GuildCategory&) = default;
};

template <TypeName Name>
struct GuildChannel {
    static constexpr auto kTypeName = Name;
    std::string id;
    // A missing key and a null look the same here; both leave the channel without a category id.
    std::optional<std::string> category_id;
    std::string kind;  // any text; the client compares it with "TEXT" and "VOICE"
    std::string name;
    std::optional<std::string> topic;
    std::int64_t position = 0;
    std::int64_t slow_mode_seconds = 0;
    bool is_default_voice = false;
    // Kept as the text that came. Reading checks only that it is a string, so any interpretation
    // and its errors belong to the code that uses it.
    std::string permissions;
    std::int64_t unread_count = 0;
    std::int64_t mention_count = 0;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildChannel::id},
                          Field{"categoryId", &GuildChannel::category_id},
                          Field{"kind", &GuildChannel::kind},
                          Field{"name", &GuildChannel::name},
                          Field{"topic", &GuildChannel::topic},
                          Field{"position", &GuildChannel::position},
                          Field{"slowModeSeconds", &GuildChannel::slow_mode_seconds},
                          Field{"isDefaultVoice", &GuildChannel::is_default_voice},
                          Field{"permissions", &GuildChannel::permissions},
                          Field{"unreadCount", &GuildChannel::unread_count},
                          Field{"mentionCount", &GuildChannel::mention_count}};
    }
    friend bool operator==(const GuildChannel&, const GuildChannel&) = default;
};

template <TypeName Name>
struct GuildRole {
    static constexpr auto kTypeName = Name;
    std::string id;
    std::string name;
    // Any text passes the read; nothing here checks that it is a usable colour.
    std::optional<std::string> color;
    std::int64_t position = 0;
    bool is_default = false;
    bool hoist = false;
    bool mentionable = false;
    // Optional for a role, unlike the permissions of a channel and of the whole server, which are
    // required. Code that handles all three must not assume a value here.
    std::optional<std::string> permissions;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildRole::id},
                          Field{"name", &GuildRole::name},
                          Field{"color", &GuildRole::color},
                          Field{"position", &GuildRole::position},
                          Field{"isDefault", &GuildRole::is_default},
                          Field{"hoist", &GuildRole::hoist},
                          Field{"mentionable", &GuildRole::mentionable},
                          Field{"permissions", &GuildRole::permissions}};
    }
    friend bool operator==(const GuildRole&, const GuildRole&) = default;
};

template <TypeName Name>
struct GuildOverwrite {
    static constexpr auto kTypeName = Name;
    std::string id;
    std::string channel_id;
    // Nothing ties role_id and member_id together: the record can hold either, both or neither, so
    // code that uses it has to decide for each combination.
    std::optional<std::string> role_id;
    std::optional<std::string> member_id;
    std::string allow;
    std::string deny;

    static constexpr auto fields() {
        return std::tuple{
            Field{"id", &GuildOverwrite::id},          Field{"channelId", &GuildOverwrite::channel_id},
            Field{"roleId", &GuildOverwrite::role_id}, Field{"memberId", &GuildOverwrite::member_id},
            Field{"allow", &GuildOverwrite::allow},    Field{"deny", &GuildOverwrite::deny}};
    }
    friend bool operator==(const GuildOverwrite&, const GuildOverwrite&) = default;
};

// One server in detail: members, categories, channels, roles and overwrites.
template <TypeName Name>
struct GuildDetail {
    // The nested records take their names from this one, with a suffix for the list they stand in,
    // such as MembersItem. A failure inside a member is thus reported under a name that also tells
    // which response it came from.
    static constexpr auto kTypeName = Name;
    using Member = GuildMember<kNested<Name, "MembersItem">>;
    using Category = GuildCategory<kNested<Name, "CategoriesItem">>;
    using Channel = GuildChannel<kNested<Name, "ChannelsItem">>;
    using Role = GuildRole<kNested<Name, "RolesItem">>;
    using Overwrite = GuildOverwrite<kNested<Name, "OverwritesItem">>;

    std::string id;
    std::string name;
    std::string status;
    std::string role;
    std::string current_member_id;
    std::string permissions;
    // Reading appends the elements one by one, so each list keeps the order of the body.
    std::vector<Member> members;
    std::vector<Category> categories;
    std::vector<Channel> channels;
    std::vector<Role> roles;
    // A missing key or a null leaves this without a value, while "overwrites":[] gives a value
    // that holds an empty list. Test has_value() before looking at the size.
    std::optional<std::vector<Overwrite>> overwrites;  // absent differs from empty
    std::optional<std::string> viewer_key;

    // The position of an entry is also its index in the reader's tables, which are built from this
    // tuple, so a new key needs no change elsewhere in the reading code.
    static constexpr auto fields() {
        return std::tuple{Field{"id", &GuildDetail::id},
                          Field{"name", &GuildDetail::name},
                          Field{"status", &GuildDetail::status},
                          Field{"role", &GuildDetail::role},
                          Field{"currentMemberId", &GuildDetail::current_member_id},
                          Field{"permissions", &GuildDetail::permissions},
                          Field{"members", &GuildDetail::members},
                          Field{"categories", &GuildDetail::categories},
                          Field{"channels", &GuildDetail::channels},
                          Field{"roles", &GuildDetail::roles},
                          Field{"overwrites", &GuildDetail::overwrites},
                          Field{"viewerKey", &GuildDetail::viewer_key}};
    }
    // Compares the nested lists element by element and in order, so two details with the same
    // members in a different order are unequal.
    friend bool operator==(const GuildDetail&, const GuildDetail&) = default;
};

}  // namespace core_guilds::storefront
