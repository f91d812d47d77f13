#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// One page of a list: its items and the opaque cursor of the following page, absent
// on the last page. `Item` is instantiated under the page's name + "ItemsItem".
template <TypeName Name, template <TypeName> class Item>
struct Page {
    static constexpr auto kTypeName = Name;
    using ItemRecord = Item<kNested<Name, "ItemsItem">>;

    std::vector<ItemRecord> items;
    std::optional<std::string> next_cursor;

    static constexpr auto fields() {
        return std::tuple{Field{"items", &Page::items}, Field{"nextCursor", &Page::next_cursor}};
    }
    friend bool operator==(const Page&, const Page&) = default;
};

}  // namespace core_guilds::storefront
