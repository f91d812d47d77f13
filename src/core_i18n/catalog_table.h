#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core_i18n/language.h"

namespace core_i18n {

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// One language's texts by dotted key ("guilds.home.title"); keys compare byte for byte.
using CatalogTable = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
using CatalogTables = std::unordered_map<Language, CatalogTable>;

}  // namespace core_i18n
