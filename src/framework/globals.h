#pragma once

#include <memory>
#include <source_location>
#include <string_view>
#include <typeindex>

#include "base/fatal.h"

namespace framework {

// Typed application-wide values (Translations, Tokens, MainWindow, Tray).
// Main thread only. Reading a missing one is a programming fault.
namespace detail {
std::shared_ptr<void> get_global(std::type_index type);
void set_global(std::type_index type, std::shared_ptr<void> value);
}  // namespace detail

template <typename T>
void set_global(std::shared_ptr<T> value) {
    detail::set_global(std::type_index(typeid(T)), std::move(value));
}

template <typename T>
void clear_global() {
    detail::set_global(std::type_index(typeid(T)), nullptr);
}

template <typename T>
T* try_global() {
    return static_cast<T*>(detail::get_global(std::type_index(typeid(T))).get());
}

// The global of type T; ends the process with `missing_message` when none was set, placed at the caller.
template <typename T>
T& global(std::string_view missing_message, std::source_location where = std::source_location::current()) {
    T* value = try_global<T>();
    if (value == nullptr) base::fatal(missing_message, where);
    return *value;
}

}  // namespace framework
