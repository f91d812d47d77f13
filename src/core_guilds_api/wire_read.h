#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core_guilds/storefront/field.h"
#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

// Why a wire record could not be read: the record, the key and the kinds, never a value.
using WireResult = std::expected<void, std::string>;

template <typename R>
concept WireRecord = core_guilds::storefront::StorefrontRecord<R>;

namespace detail {

using core_guilds::storefront::kIsOptional;
using core_guilds::storefront::kIsSequence;
using Json = nlohmann::ordered_json;

// The JSON kind of a value as the messages name it.
std::string_view kind_of(const Json& value);

template <typename T>
constexpr std::string_view expected_kind() {
    if constexpr (kIsOptional<T>) {
        return expected_kind<typename T::value_type>();
    } else if constexpr (kIsSequence<T>) {
        return "a sequence";
    } else if constexpr (WireRecord<T>) {
        return "a map";
    } else if constexpr (std::same_as<T, std::string>) {
        return "a string";
    } else if constexpr (std::same_as<T, bool>) {
        return "a boolean";
    } else {
        static_assert(std::same_as<T, std::int64_t>,
                      "wire records hold texts, i64, booleans, lists and records");
        return "i64";
    }
}

template <WireRecord R>
WireResult read_into(const Json& value, R& record);

// Reads `value` into `out`; a failure below names its own record and key, so only a failure of this
// value itself is named here (`record`.`key`).
template <typename T>
WireResult read_value(const Json& value, T& out, std::string_view record, std::string_view key) {
    const auto wrong = [&]() -> WireResult {
        return std::unexpected(std::string(record) + "." + std::string(key) + ": invalid type: " +
                               std::string(kind_of(value)) + ", expected " + std::string(expected_kind<T>()));
    };
    if constexpr (kIsOptional<T>) {
        if (value.is_null()) {
            out.reset();
            return {};
        }
        return read_value(value, out.emplace(), record, key);
    } else if constexpr (kIsSequence<T>) {
        if (!value.is_array()) return wrong();
        out.clear();
        for (const auto& element : value) {
            if (auto read = read_value(element, out.emplace_back(), record, key); !read) return read;
        }
        return {};
    } else if constexpr (WireRecord<T>) {
        if (!value.is_object()) return wrong();
        return read_into(value, out);
    } else if constexpr (std::same_as<T, std::string>) {
        if (!value.is_string()) return wrong();
        out = value.template get<std::string>();
        return {};
    } else if constexpr (std::same_as<T, bool>) {
        if (!value.is_boolean()) return wrong();
        out = value.template get<bool>();
        return {};
    } else {
        if (value.is_number_unsigned()) {
            const auto number = value.template get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::unexpected(std::string(record) + "." + std::string(key) +
                                       ": number out of the i64 range");
            out = static_cast<std::int64_t>(number);
            return {};
        }
        if (!value.is_number_integer()) return wrong();
        out = value.template get<std::int64_t>();
        return {};
    }
}

template <typename Tuple, typename Fn>
void for_each_field(const Tuple& fields, Fn&& fn) {
    std::apply(
        [&](const auto&... field) {
            std::size_t index = 0;
            (fn(index++, field), ...);
        },
        fields);
}

template <WireRecord R>
WireResult read_into(const Json& value, R& record) {
    constexpr auto fields = R::fields();
    std::array<bool, std::tuple_size_v<decltype(fields)>> met{};
    const std::string_view name = R::kTypeName.view();
    // The entries in the object's own order; the first failure ends the read.
    for (const auto& [key, entry] : value.items()) {
        WireResult result;
        for_each_field(fields, [&](std::size_t index, const auto& field) {
            if (field.key != key) return;
            met[index] = true;
            result = read_value(entry, record.*field.member, name, field.key);
        });
        if (!result) return result;
    }
    // Then the first required key not met, in declared order.
    std::string_view missing;
    for_each_field(fields, [&](std::size_t index, const auto& field) {
        if (missing.empty() && !met[index] && !field.kOptional) missing = field.key;
    });
    if (!missing.empty())
        return std::unexpected(std::string(name) + ": missing field `" + std::string(missing) + "`");
    return {};
}

}  // namespace detail

// Reads a wire record from a JSON value: an object whose listed keys are matched exactly, whose other
// keys are skipped, whose required keys must all be there. All or nothing.
template <WireRecord R>
std::expected<R, std::string> read_wire(const nlohmann::ordered_json& value) {
    R record;
    if (!value.is_object())
        return std::unexpected(std::string(R::kTypeName.view()) +
                               ": invalid type: " + std::string(detail::kind_of(value)) + ", expected a map");
    if (auto read = detail::read_into(value, record); !read) return std::unexpected(std::move(read.error()));
    return record;
}

}  // namespace core_guilds_api
