/*
 * Stores one shared value per type in a process-wide table; setting a type again replaces its
 * value.
 */
#include "framework/globals.h"

#include <unordered_map>

namespace framework::detail {
namespace {

std::unordered_map<std::type_index, std::shared_ptr<void>>& table() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> values;
    return values;
}

}  // namespace

std::shared_ptr<void> get_global(std::type_index type) {
    const auto it = table().find(type);
    return it == table().end() ? nullptr : it->second;
}

void set_global(std::type_index type, std::shared_ptr<void> value) {
    // Null erases the entry, which is how `clear_global` works; lookups then return null.
    if (value) {
        table()[type] = std::move(value);
    } else {
        table().erase(type);
    }
}

}  // namespace framework::detail
