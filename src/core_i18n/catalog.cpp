/*
 * Finds a text by key in the active language, then in Brazilian Portuguese, and fills its
 * placeholders. `text` and `plural` share that lookup and differ in how they build the key and
 * arguments.
 */
#include "core_i18n/catalog.h"

#include <vector>

#include "core_i18n/number_format.h"

namespace core_i18n {

Catalog::Catalog(CatalogTables tables, Language active) : tables_(std::move(tables)), active_(active) {}

std::optional<std::string_view> Catalog::lookup_in(Language language, std::string_view key) const {
    const auto table = tables_.find(language);
    if (table == tables_.end()) return std::nullopt;
    const auto text = table->second.find(key);
    if (text == table->second.end()) return std::nullopt;
    return text->second;
}

std::optional<std::string_view> Catalog::lookup(std::string_view key) const {
    if (auto text = lookup_in(active_, key)) return text;
    return lookup_in(Language::PtBr, key);
}

std::string Catalog::text(std::string_view key, Arguments arguments) const {
    return interpolate(lookup(key).value_or(key), arguments);
}

std::string_view plural_suffix(Language language, std::uint64_t count) {
    // A count of 0 gives "_one" in Portuguese and "_other" in English.
    const bool one = language == Language::PtBr ? count <= 1 : count == 1;
    return one ? "_one" : "_other";
}

std::string Catalog::plural(std::string_view key, std::uint64_t count, Arguments arguments) const {
    std::string suffixed(key);
    suffixed += plural_suffix(active_, count);
    std::optional<std::string_view> text = lookup(suffixed);
    // The suffixed key has by now been tried in both languages, so a Portuguese plural form wins
    // over a bare text in the active language.
    if (!text) text = lookup(key);
    // Kept in a local because the argument only views it until `interpolate` returns.
    const std::string grouped = format_count(active_, count);
    std::vector<Argument> all;
    all.reserve(arguments.size() + 1);
    all.push_back({"count", grouped});
    all.insert(all.end(), arguments.begin(), arguments.end());
    return interpolate(text.value_or(suffixed), all);
}

}  // namespace core_i18n
