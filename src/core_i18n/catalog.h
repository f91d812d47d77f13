#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core_i18n/catalog_table.h"
#include "core_i18n/interpolate.h"
#include "core_i18n/language.h"

namespace core_i18n {

// The loaded catalogs and the active language. Lookups try the active language, then Brazilian Portuguese;
// a key neither holds shows the key itself, so a missing text is visible rather than blank.
class Catalog {
public:
    Catalog(CatalogTables tables, Language active);

    [[nodiscard]] Language active() const { return active_; }
    void set_active(Language language) { active_ = language; }

    // The stored text, placeholders unfilled; lives as long as the catalog.
    [[nodiscard]] std::optional<std::string_view> lookup(std::string_view key) const;
    // The text (or the key) with its placeholders filled.
    [[nodiscard]] std::string text(std::string_view key, Arguments arguments = {}) const;
    // The "_one" or "_other" form for `count` by the active language's rule, else the bare key's text, else
    // the suffixed key; "{{count}}" is the grouped count and comes before the caller's arguments.
    [[nodiscard]] std::string plural(std::string_view key, std::uint64_t count,
                                     Arguments arguments = {}) const;

private:
    [[nodiscard]] std::optional<std::string_view> lookup_in(Language language, std::string_view key) const;

    CatalogTables tables_;
    Language active_;
};

// "_one" for a count of 1 (and 0 in Portuguese), "_other" for every other count.
std::string_view plural_suffix(Language language, std::uint64_t count);

}  // namespace core_i18n
