#pragma once

#include <span>
#include <string_view>

#include "core_i18n/catalog_table.h"
#include "core_i18n/language.h"

namespace core_i18n {

// The text of the catalog document built into the executable for `language`.
std::string_view embedded_catalog_text(Language language);

// Reads the built-in catalog of each language, in the order given. The documents are part of the build, so
// one that does not read ends the process ("embedded pt-BR catalog is invalid: …").
CatalogTables load_embedded_catalogs(std::span<const Language> languages);

}  // namespace core_i18n
