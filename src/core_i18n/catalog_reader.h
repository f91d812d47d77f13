#pragma once

#include <expected>
#include <string_view>

#include "core_i18n/catalog_error.h"
#include "core_i18n/catalog_table.h"

namespace core_i18n {

// Reads one catalog document (strict JSON, an object at the root) into a flat table: nested objects join
// their member names with "." and every leaf must be a string. A name repeated within one object keeps its
// last value at the place where it first occurred. An error leaves no partial table.
std::expected<CatalogTable, CatalogError> parse_catalog(std::string_view text);

}  // namespace core_i18n
