#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// The signed-in person. Shown under `name`, or `username` when there is none.
template <TypeName Name>
struct Profile {
    static constexpr auto kTypeName = Name;
    std::string id;
    std::string email;
    std::string username;
    std::optional<std::string> name;
    std::optional<std::string> phone;
    std::optional<std::string> avatar_url;
    bool age_confirmation_required = false;

    static constexpr auto fields() {
        return std::tuple{Field{"id", &Profile::id},
                          Field{"email", &Profile::email},
                          Field{"username", &Profile::username},
                          Field{"name", &Profile::name},
                          Field{"phone", &Profile::phone},
                          Field{"avatarUrl", &Profile::avatar_url},
                          Field{"ageConfirmationRequired", &Profile::age_confirmation_required}};
    }
    friend bool operator==(const Profile&, const Profile&) = default;
};

// The profile is used as it was read and never written back.
template <TypeName Name>
inline constexpr bool kReadOnly<Profile<Name>> = true;

}  // namespace core_guilds::storefront
