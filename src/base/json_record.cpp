#include "base/json_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace base {

namespace {

// Which fields of a record were read: bits for the usual handful, a list beyond that, so a record
// read allocates nothing for it.
class FieldsSeen {
public:
    explicit FieldsSeen(std::size_t count) {
        if (count > kBits) more_.resize(count);
    }
    [[nodiscard]] bool test(std::size_t i) const { return more_.empty() ? (bits_ >> i & 1U) != 0 : more_[i]; }
    void set(std::size_t i) {
        if (more_.empty()) {
            bits_ |= std::uint64_t{1} << i;
        } else {
            more_[i] = true;
        }
    }

private:
    static constexpr std::size_t kBits = 64;
    std::uint64_t bits_ = 0;
    std::vector<bool> more_;
};

std::string expected_record(std::string_view name) {
    return "struct " + std::string(name);
}

JsonResult<void> read_array_form(
    JsonReader& reader, const std::string& expected, std::span<const JsonField> fields,
    const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_field) {
    if (auto begun = reader.begin_array(expected); !begun) return begun;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) {
            for (std::size_t rest = i; rest < fields.size(); ++rest) {
                if (fields[rest].presence != JsonPresence::Defaulted) {
                    const char* noun = fields.size() == 1 ? " element" : " elements";
                    return std::unexpected(
                        reader.invalid_length(i, expected + " with " + std::to_string(fields.size()) + noun));
                }
            }
            return {};
        }
        if (auto read = read_field(i, reader); !read) return read;
    }
    return reader.end_array();
}

// The caller has seen an object, so beginning it cannot fail for its kind: the text of what was
// expected, made for that failure alone, is not made for every record read.
JsonResult<void> read_object_form(JsonReader& reader, std::span<const JsonField> fields,
                                  const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_field,
                                  const JsonRecordOptions& options) {
    if (auto begun = reader.begin_object(); !begun) return begun;
    FieldsSeen seen(fields.size());
    while (true) {
        const auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) break;
        std::size_t i = 0;
        while (i < fields.size() && fields[i].key != **key) ++i;
        if (i == fields.size()) {
            auto unknown = options.unknown_key ? options.unknown_key(**key, reader) : reader.skip_value();
            if (!unknown) return unknown;
            continue;
        }
        if (seen.test(i)) return std::unexpected(reader.duplicate_field(fields[i].key));
        seen.set(i);
        if (auto read = read_field(i, reader); !read) return read;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!seen.test(i) && fields[i].presence == JsonPresence::Required) {
            return std::unexpected(reader.missing_field(fields[i].key));
        }
    }
    return {};
}

}  // namespace

JsonResult<void> read_json_record(JsonReader& reader, std::string_view name,
                                  std::span<const JsonField> fields,
                                  const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_field,
                                  const JsonRecordOptions& options) {
    const auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind == JsonKind::Object) return read_object_form(reader, fields, read_field, options);
    if (*kind == JsonKind::Array && options.accept_array_form) {
        return read_array_form(reader, expected_record(name), fields, read_field);
    }
    return std::unexpected(reader.unexpected_value(expected_record(name)));
}

JsonResult<void> read_json_array(JsonReader& reader,
                                 const std::function<JsonResult<void>(JsonReader&)>& read_element,
                                 std::string_view expected) {
    if (auto begun = reader.begin_array(expected); !begun) return begun;
    while (true) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto read = read_element(reader); !read) return read;
    }
}

JsonResult<void> read_json_fixed_array(
    JsonReader& reader, std::size_t length, std::string_view expected,
    const std::function<JsonResult<void>(std::size_t, JsonReader&)>& read_element) {
    if (auto begun = reader.begin_array(expected); !begun) return begun;
    for (std::size_t i = 0; i < length; ++i) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return std::unexpected(reader.invalid_length(i, expected));
        if (auto read = read_element(i, reader); !read) return read;
    }
    return reader.end_array();
}

}  // namespace base
