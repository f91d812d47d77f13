#pragma once

#include <nlohmann/json.hpp>
#include <tuple>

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

}  // namespace detail

// The record as a JSON object: every key in declared order, an absent value as null.
template <WritableRecord R>
nlohmann::ordered_json write_record(const R& record) {
    return detail::json_value(record);
}

}  // namespace core_guilds::storefront
