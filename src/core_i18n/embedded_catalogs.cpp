/*
 * Hands out the catalog documents built into the program and parses them into one table per
 * language, stopping the process at the first that fails.
 */
#include "core_i18n/embedded_catalogs.h"

#include <cstddef>
#include <string>

#include "base/fatal.h"
#include "core_i18n/catalog_reader.h"

namespace core_i18n {

// Generated at build time from assets/i18n.
extern const char kCatalogPtBr[];
extern const std::size_t kCatalogPtBrSize;
extern const char kCatalogEnUs[];
extern const std::size_t kCatalogEnUsSize;

std::string_view embedded_catalog_text(Language language) {
    // The size comes from its own constant, so the view does not depend on a terminating zero.
    if (language == Language::EnUs) return {kCatalogEnUs, kCatalogEnUsSize};
    return {kCatalogPtBr, kCatalogPtBrSize};
}

CatalogTables load_embedded_catalogs(std::span<const Language> languages) {
    CatalogTables tables;
    for (const Language language : languages) {
        auto table = parse_catalog(embedded_catalog_text(language));
        if (!table) {
            base::fatal("embedded " + std::string(language.tag()) +
                        " catalog is invalid: " + table.error().display());
        }
        // A language listed twice is parsed twice and keeps one table.
        tables.insert_or_assign(language, std::move(*table));
    }
    return tables;
}

}  // namespace core_i18n
