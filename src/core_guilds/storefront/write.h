#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.h"

#include "core_guilds/storefront/field.h"

namespace core_guilds::storefront {

namespace detail {

template <typename T>
nlohmann::ordered_json json_value(const T& value) {
    if constexpr (kIsOptional<T>) {
        return value ? json_value(*value) : nlohmann::ordered_json(nullptr);
    } else if constexpr (kIsSequence<T>) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& element : value) array.push_back(json_value(element));
        return array;
    } else if constexpr (StorefrontRecord<T>) {
        auto object = nlohmann::ordered_json::object();
        std::apply(
            [&](const auto&... field) {
                ((object[std::string(field.key)] = json_value(value.*field.member)), ...);
            },
            T::fields());
        return object;
    } else {
        return nlohmann::ordered_json(value);
    }
}

template <typename T>
void put_present(nlohmann::ordered_json& object, std::string_view key, const T& value) {
    if constexpr (kIsOptional<T>) {
        if (value) object[std::string(key)] = *value;
    } else {
        object[std::string(key)] = value;
    }
}

}  // namespace detail

// A request body as compact JSON: keys in declared order, an absent optional key left out. Fails
// only on a text that is not UTF-8.
template <StorefrontRecord R>
base::Result<std::string> write_body(const R& body) {
    auto object = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... field) { (detail::put_present(object, field.key, body.*field.member), ...); },
        R::fields());
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(
            base::Error(std::string(R::kTypeName.view()) + " holds a text that is not UTF-8"));
    }
}

// The record as a JSON object: every key in declared order, an absent value as null.
template <WritableRecord R>
nlohmann::ordered_json write_record(const R& record) {
    return detail::json_value(record);
}

}  // namespace core_guilds::storefront
