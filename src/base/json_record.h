#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

namespace json_record_parts {

// Which fields of a record were read: bits for the first 64, a list beyond that, so a record of the
// usual size allocates nothing for it.
class FieldsSeen {
public:
    explicit FieldsSeen(std::size_t count) {
        if (count > kBits) more_.resize(count - kBits);
    }
    [[nodiscard]] bool test(std::size_t i) const {
        return i < kBits ? (bits_ >> i & 1U) != 0 : more_[i - kBits];
    }
    void set(std::size_t i) {
        if (i < kBits) {
            bits_ |= std::uint64_t{1} << i;
        } else {
            more_[i - kBits] = true;
        }
    }

private:
    static constexpr std::size_t kBits = 64;
    std::uint64_t bits_ = 0;
    std::vector<bool> more_;
};

enum class RecordForm { Object, Array };

// Begins the record's object or array; any other value is the type error naming "struct " + name.
JsonResult<RecordForm> begin_record(JsonReader& reader, std::string_view name, bool accept_array_form);

// Keys are short: comparing them byte by byte here costs less than a call to memcmp.
inline bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The index of the field `key` names, or fields.size(). Keys mostly come in declared order, so the
// search starts at `from` (the field after the last one found) and wraps around.
inline std::size_t find_field(std::span<const JsonField> fields, std::string_view key, std::size_t from) {
    for (std::size_t i = from; i < fields.size(); ++i) {
        if (same_key(fields[i].key, key)) return i;
    }
    for (std::size_t i = 0; i < from && i < fields.size(); ++i) {
        if (same_key(fields[i].key, key)) return i;
    }
    return fields.size();
}

// The object has ended: the first required field it lacks, in declared order, is its error.
JsonResult<void> check_required(const JsonReader& reader, std::span<const JsonField> fields,
                                const FieldsSeen& seen);

// The array form ended after `count` elements: only Defaulted fields may be missing.
JsonResult<void> check_short_array(const JsonReader& reader, std::string_view name,
                                   std::span<const JsonField> fields, std::size_t count);

}  // namespace json_record_parts

// Reads one record named `name` (type errors expect "struct " + name) into the caller's fields:
// `read_field(i, reader)` reads the value of `fields[i]`, null handling included (a JsonResult<void>).
// Object form: keys compared byte for byte, a known key twice is "duplicate field `key`" (as soon as the
// second one is met), unknown keys skipped, then the first missing required key in declared order is
// "missing field `key`". Array form: one element per field in declared order; too few give
// "invalid length N, expected struct NAME with M elements" (unless the rest are Defaulted), too many give
// "trailing characters".
template <typename ReadField>
JsonResult<void> read_json_record(JsonReader& reader, std::string_view name,
                                  std::span<const JsonField> fields, ReadField&& read_field,
                                  const JsonRecordOptions& options = {}) {
    using namespace json_record_parts;
    const auto form = begin_record(reader, name, options.accept_array_form);
    if (!form) return std::unexpected(form.error());
    if (*form == RecordForm::Array) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto more = reader.next_element();
            if (!more) return std::unexpected(more.error());
            if (!*more) return check_short_array(reader, name, fields, i);
            if (JsonResult<void> read = read_field(i, reader); !read) return read;
        }
        return reader.end_array();
    }
    FieldsSeen seen(fields.size());
    std::string unescaped;
    std::size_t next = 0;
    while (true) {
        const auto key = reader.next_key_view(unescaped);
        if (!key) return std::unexpected(key.error());
        if (!*key) return check_required(reader, fields, seen);
        const std::size_t i = find_field(fields, **key, next);
        if (i == fields.size()) {
            auto unknown = options.unknown_key ? options.unknown_key(**key, reader) : reader.skip_value();
            if (!unknown) return unknown;
            continue;
        }
        if (seen.test(i)) return std::unexpected(reader.duplicate_field(fields[i].key));
        seen.set(i);
        next = i + 1;
        if (JsonResult<void> read = read_field(i, reader); !read) return read;
    }
}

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
template <typename ReadElement>
JsonResult<void> read_json_array(JsonReader& reader, ReadElement&& read_element,
                                 std::string_view expected = "a sequence") {
    if (auto begun = reader.begin_array(expected); !begun) return begun;
    while (true) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (JsonResult<void> read = read_element(reader); !read) return read;
    }
}

// An array of exactly `length` elements, `read_element(i, reader)` for each; a shorter one gives
// "invalid length N, expected <expected>", a longer one "trailing characters". `expected` is what type
// errors name too, e.g. "an array of length 4".
template <typename ReadElement>
JsonResult<void> read_json_fixed_array(JsonReader& reader, std::size_t length, std::string_view expected,
                                       ReadElement&& read_element) {
    if (auto begun = reader.begin_array(expected); !begun) return begun;
    for (std::size_t i = 0; i < length; ++i) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return std::unexpected(reader.invalid_length(i, expected));
        if (JsonResult<void> read = read_element(i, reader); !read) return read;
    }
    return reader.end_array();
}

}  // namespace base
