#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json_reader.h"

namespace base {

// What a record does with a key (object form) or element (array form) that is not there.
enum class JsonPresence {
    Required,   // missing key: "missing field `key`"; missing element: "invalid length …"
    Optional,   // missing key: absent; missing element: "invalid length …" (null stands for absent there)
    Defaulted,  // missing key or missing element: the field keeps the value the caller set beforehand
};

struct JsonField {
    std::string_view key;
    JsonPresence presence = JsonPresence::Required;
};

struct JsonRecordOptions {
    // An array holding the values of every key in declared order stands for the object.
    bool accept_array_form = true;
    // Called with a key the record does not name, to read its value; when empty the value is skipped
    // (it must still be well-formed).
    std::function<JsonResult<void>(std::string_view key, JsonReader&)> unknown_key;
};

// Reads one record named `name` (type errors expect "struct " + name) into the caller's fields:
// `read_field(i, reader)` reads the value of `fields[i]`, null handling included.
// Object form: keys compared byte for byte, a known key twice is "duplicate field `key`" (as soon as the
// second one is met), unknown keys skipped, then the first missing required key in declared order is
// "missing field `key`". Array form: one element per field in declared order; too few give
// "invalid length N, expected struct NAME with M elements" (unless the rest are Defaulted), too many give
// "trailing characters".
JsonResult<void> read_json_record(JsonReader& reader, std::string_view name,
                                  std::span<const JsonField> fields,
                                  const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_field,
                                  const JsonRecordOptions& options = {});

// Reads the whole text with `read(reader)`; only whitespace may follow the value.
template <typename Read>
auto read_json_document(std::string_view text, Read&& read, JsonReaderOptions options = {})
    -> std::invoke_result_t<Read, JsonReader&> {
    JsonReader reader(text, options);
    auto value = std::forward<Read>(read)(reader);
    if (!value) return value;
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return value;
}

// `null` gives nothing; any other value is read by `read_inner(reader)` (a JsonResult<T>).
template <typename ReadInner>
auto read_json_optional(JsonReader& reader, ReadInner&& read_inner)
    -> JsonResult<std::optional<typename std::invoke_result_t<ReadInner, JsonReader&>::value_type>> {
    auto null = reader.read_null_if_present();
    if (!null) return std::unexpected(null.error());
    if (*null) return std::nullopt;
    auto value = std::forward<ReadInner>(read_inner)(reader);
    if (!value) return std::unexpected(value.error());
    return std::move(*value);
}

// An array whose elements are each handed to `read_element(reader)` (a JsonResult<void>) in order.
JsonResult<void> read_json_array(JsonReader& reader,
                                 const std::function<JsonResult<void>(JsonReader&)>& read_element,
                                 std::string_view expected = "a sequence");

// An array of exactly `length` elements, `read_element(i, reader)` for each; a shorter one gives
// "invalid length N, expected <expected>", a longer one "trailing characters". `expected` is what type
// errors name too, e.g. "an array of length 4".
JsonResult<void> read_json_fixed_array(
    JsonReader& reader, std::size_t length, std::string_view expected,
    const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_element);

}  // namespace base
