#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace core_guilds::storefront {

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <typename T>
inline constexpr bool kIsSequence = false;
template <typename T>
inline constexpr bool kIsSequence<std::vector<T>> = true;

// One JSON key of a record and the member it fills. Whether the key is required
// follows from the member's type: only a std::optional member may be missing or null.
template <typename Record, typename T>
struct Field {
    using Value = T;
    static constexpr bool kOptional = kIsOptional<T>;

    std::string_view key;
    T Record::* member;
};

template <typename Record, typename T>
Field(std::string_view, T Record::*) -> Field<Record, T>;

// A storefront record: a plain struct with its type name and its keys in declared
// order (`fields()` returns a tuple of Field).
template <typename T>
concept StorefrontRecord = requires {
    T::kTypeName.view();
    T::fields();
};

// The three records the client only reads and never writes back.
template <typename T>
inline constexpr bool kReadOnly = false;

template <typename T>
concept WritableRecord = StorefrontRecord<T> && !kReadOnly<T>;

template <typename Record>
inline constexpr std::size_t kKeyCount = std::tuple_size_v<decltype(Record::fields())>;

}  // namespace core_guilds::storefront
