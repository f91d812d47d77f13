/*
 * Holds the parts of read_json_record that do not depend on the type of its callback: opening the
 * record as an object or array, then deciding whether the fields left unread are an error.
 */
#include "base/json_record.h"

#include <string>

namespace base::json_record_parts {

JsonResult<RecordForm> begin_record(JsonReader& reader, std::string_view name, bool accept_array_form) {
    const auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    // Beginning an object or array seen here cannot fail for its kind: the text of what was expected,
    // made for that failure alone, is not made for every record read.
    if (*kind == JsonKind::Object) {
        if (auto begun = reader.begin_object(); !begun) return std::unexpected(begun.error());
        return RecordForm::Object;
    }
    // When the array form is refused, an array gets the same type error as a string or number.
    if (*kind == JsonKind::Array && accept_array_form) {
        if (auto begun = reader.begin_array(); !begun) return std::unexpected(begun.error());
        return RecordForm::Array;
    }
    return std::unexpected(reader.unexpected_value("struct " + std::string(name)));
}

JsonResult<void> check_required(const JsonReader& reader, std::span<const JsonField> fields,
                                const FieldsSeen& seen) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An absent Optional key passes too; read_field is not called for it, so the caller's
        // field stays as it was.
        if (!seen.test(i) && fields[i].presence == JsonPresence::Required) {
            return std::unexpected(reader.missing_field(fields[i].key));
        }
    }
    return {};
}

JsonResult<void> check_short_array(const JsonReader& reader, std::string_view name,
                                   std::span<const JsonField> fields, std::size_t count) {
    // A Defaulted field may precede one that is not, so the scan covers the whole tail: for
    // Required, Defaulted, Optional and count 1, index 1 passes and index 2 fails with "invalid
    // length 1".
    for (std::size_t rest = count; rest < fields.size(); ++rest) {
        if (fields[rest].presence != JsonPresence::Defaulted) {
            const char* noun = fields.size() == 1 ? " element" : " elements";
            return std::unexpected(reader.invalid_length(
                count, "struct " + std::string(name) + " with " + std::to_string(fields.size()) + noun));
        }
    }
    return {};
}

}  // namespace base::json_record_parts
