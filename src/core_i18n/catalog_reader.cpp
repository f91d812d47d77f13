/*
 * Reads a catalog in two stages: the JSON becomes a small tree, then the tree is flattened into
 * dotted keys. Repeated names are settled in the tree, before any key is stored. A syntax error
 * anywhere in the document is therefore reported ahead of a value of the wrong kind.
 */
#include "core_i18n/catalog_reader.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_reader.h"
#include "base/json_record.h"

namespace core_i18n {
namespace {

// The document as read, before flattening: a string, an object whose members keep the order of their first
// occurrence, or a value of any other kind (which flattening refuses).
struct Node;
using Members = std::vector<std::pair<std::string, std::unique_ptr<Node>>>;
// Keeps only the fact that a number, boolean, null or array stood here, so that `flatten` can
// report its key.
struct OtherValue {};
struct Node {
    std::variant<std::string, Members, OtherValue> value;
};

// Consumes exactly one value and calls itself for object members; the first reader error ends the
// whole read.
base::JsonResult<std::unique_ptr<Node>> read_node(base::JsonReader& reader) {
    auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    auto node = std::make_unique<Node>();
    if (*kind == base::JsonKind::String) {
        auto text = reader.read_string();
        if (!text) return std::unexpected(text.error());
        node->value = std::move(*text);
    } else if (*kind == base::JsonKind::Object) {
        if (auto begin = reader.begin_object(); !begin) return std::unexpected(begin.error());
        Members members;
        while (true) {
            auto name = reader.next_key();
            if (!name) return std::unexpected(name.error());
            // An empty name without an error marks the end of the object.
            if (!*name) break;
            auto child = read_node(reader);
            if (!child) return std::unexpected(child.error());
            auto same = std::find_if(members.begin(), members.end(),
                                     [&](const auto& member) { return member.first == **name; });
            if (same != members.end()) {
                // Replaces the whole child without merging: {"a":{"b":"x"},"a":{"c":"y"}} keeps
                // only "a.c".
                same->second = std::move(*child);
            } else {
                members.emplace_back(std::move(**name), std::move(*child));
            }
        }
        node->value = std::move(members);
    } else {
        if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
        node->value = OtherValue{};
    }
    return node;
}

// Stores every string below `members` under its full key; a later member with the same full key wins.
std::expected<void, CatalogError> flatten(const Members& members, const std::string& prefix,
                                          CatalogTable& table) {
    for (const auto& [name, node] : members) {
        // At the root there is no prefix and so no leading dot. A name that itself holds a dot can
        // meet a nested one: {"a.b":"x","a":{"b":"y"}} stores "y" under "a.b".
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (const auto* text = std::get_if<std::string>(&node->value)) {
            table.insert_or_assign(std::move(key), *text);
        } else if (const auto* children = std::get_if<Members>(&node->value)) {
            if (auto nested = flatten(*children, key, table); !nested) return nested;
        } else {
            return std::unexpected(CatalogError::bad_entry(std::move(key)));
        }
    }
    return {};
}

}  // namespace

std::expected<CatalogTable, CatalogError> parse_catalog(std::string_view text) {
    auto root = base::read_json_document(text, read_node);
    if (!root) return std::unexpected(CatalogError::invalid_json(root.error().display()));
    // Null when the root is a string or another non-object value, both of which the reader
    // accepts.
    const auto* members = std::get_if<Members>(&(*root)->value);
    if (members == nullptr) return std::unexpected(CatalogError::root_not_object());
    CatalogTable table;
    // On failure the partly filled table is local and is dropped with the return.
    if (auto flattened = flatten(*members, "", table); !flattened) return std::unexpected(flattened.error());
    return table;
}

}  // namespace core_i18n
