/*
 * Reads the sound pack's JSON manifest into plain records, and separately turns the loosely typed
 * long-session value into a number. Parsing starts at the root record and descends through one
 * reader function per nested record, all advancing the same JsonReader. Each function returns the
 * first error it meets, so one bad value anywhere rejects the whole manifest. Ids, side keys and
 * family names are not checked against each other here.
 */
#include "sound_pack/raw_pack.h"

#include <array>
#include <functional>
#include <limits>

#include "base/json_record.h"

namespace sound_pack {
namespace {

using base::JsonField;
using base::JsonPresence;
using base::JsonReader;
using base::JsonResult;

constexpr auto kDefaulted = JsonPresence::Defaulted;

// Reads an optional value: null (or an absent key) leaves it empty.
template <typename T, typename Read>
JsonResult<void> read_optional(JsonReader& reader, std::optional<T>& out, Read read) {
    auto value = base::read_json_optional(reader, read);
    if (!value) return std::unexpected(value.error());
    out = std::move(*value);
    return {};
}

// Stores a read value into its field, leaving the field untouched on error. T is deduced from both
// arguments, so reading a type other than the field's own does not compile instead of narrowing
// silently.
template <typename T>
JsonResult<void> assign(JsonResult<T> value, T& out) {
    if (!value) return std::unexpected(value.error());
    out = std::move(*value);
    return {};
}

// This and the two functions below wrap reader methods as free functions, the form read_optional
// takes for its read argument.
JsonResult<std::string> read_text(JsonReader& reader) {
    return reader.read_string();
}
JsonResult<std::uint32_t> read_u32(JsonReader& reader) {
    return reader.read_u32();
}
JsonResult<double> read_f64(JsonReader& reader) {
    return reader.read_f64();
}

// Accepts a value of whatever kind and consumes exactly one, leaving the reader ready for what
// follows. The number 7 becomes kind Number with text "7"; an array or object is skipped whole and
// keeps only its kind, with empty text.
JsonResult<RawValue> read_any(JsonReader& reader) {
    auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    RawValue value{*kind, {}};
    if (*kind == base::JsonKind::String) {
        auto text = reader.read_string();
        if (!text) return std::unexpected(text.error());
        value.text = std::move(*text);
    } else if (*kind == base::JsonKind::Number) {
        auto text = reader.read_number_text();
        if (!text) return std::unexpected(text.error());
        value.text = std::string(*text);
    } else if (auto skipped = reader.skip_value(); !skipped) {
        return std::unexpected(skipped.error());
    }
    return value;
}

JsonResult<RawFormat> read_format(JsonReader& reader) {
    // The index passed to the callback is a position in this table, so the switch must follow the
    // same order. The last field is handled by default: a field added at the end needs a new case
    // for the one before it. The same coupling holds in the other record readers.
    static constexpr std::array<JsonField, 4> kFields{{{"tipo"}, {"taxaHz"}, {"canais"}, {"bits"}}};
    RawFormat format;
    auto read = base::read_json_record(reader, "RawFormat", kFields, [&](std::size_t i, JsonReader& r) {
        switch (i) {
            case 0:
                return assign(r.read_string(), format.tipo);
            case 1:
                return assign(r.read_u32(), format.taxaHz);
            case 2:
                return assign(r.read_integer<std::uint16_t>(), format.canais);
            default:
                return assign(r.read_integer<std::uint16_t>(), format.bits);
        }
    });
    if (!read) return std::unexpected(read.error());
    return format;
}

JsonResult<RawRules> read_rules(JsonReader& reader) {
    static constexpr std::array<JsonField, 2> kFields{
        {{"throttleMsPorFamilia"}, {"longaSessao", kDefaulted}}};
    RawRules rules;
    auto read = base::read_json_record(reader, "RawRules", kFields, [&](std::size_t i, JsonReader& r) {
        if (i == 0) return assign(r.read_u64(), rules.throttleMsPorFamilia);
        // Read as any kind, so an odd value here does not fail the manifest;
        // long_session_threshold decides later what it means.
        auto value = read_any(r);
        // The explicit type is needed because the lambda's return type is deduced and every return
        // must agree with assign's.
        if (!value) return JsonResult<void>(std::unexpected(value.error()));
        rules.longaSessao = std::move(*value);
        return JsonResult<void>{};
    });
    if (!read) return std::unexpected(read.error());
    return rules;
}

JsonResult<RawCategory> read_category(JsonReader& reader) {
    static constexpr std::array<JsonField, 1> kFields{{{"prioridade", kDefaulted}}};
    RawCategory category;
    // The index is ignored because the table has a single field.
    auto read = base::read_json_record(reader, "RawCategory", kFields, [&](std::size_t, JsonReader& r) {
        return read_optional(r, category.prioridade, read_u32);
    });
    if (!read) return std::unexpected(read.error());
    return category;
}

JsonResult<std::vector<std::string>> read_file_list(JsonReader& reader) {
    std::vector<std::string> files;
    auto read = base::read_json_array(reader, [&](JsonReader& r) -> JsonResult<void> {
        auto file = r.read_string();
        if (!file) return std::unexpected(file.error());
        files.push_back(std::move(*file));
        return {};
    });
    if (!read) return std::unexpected(read.error());
    return files;
}

using SideLists = std::map<std::string, std::vector<std::string>>;

// Reads an object whose keys are not fixed in advance, which is why it loops over keys itself
// instead of using a field table.
JsonResult<SideLists> read_side_lists(JsonReader& reader) {
    SideLists lists;
    if (auto begun = reader.begin_object(); !begun) return std::unexpected(begun.error());
    while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        // A successful but empty key marks the end of the object; an error was already handled
        // above.
        if (!*key) return lists;
        auto files = read_file_list(reader);
        if (!files) return std::unexpected(files.error());
        // A repeated side key replaces the earlier list rather than extending it: "a" with ["x"]
        // and then "a" with ["y"] leaves only "y".
        lists[std::move(**key)] = std::move(*files);
    }
}

JsonResult<RawSound> read_sound(JsonReader& reader) {
    static constexpr std::array<JsonField, 10> kFields{{{"id"},
                                                        {"familia"},
                                                        {"categoria"},
                                                        {"prioridade", kDefaulted},
                                                        {"anuncio", kDefaulted},
                                                        {"arquivo", kDefaulted},
                                                        {"variantes", kDefaulted},
                                                        {"segueOQuadro", kDefaulted},
                                                        {"cicloS", kDefaulted},
                                                        {"emLongaSessao", kDefaulted}}};
    RawSound sound;
    auto read = base::read_json_record(reader, "RawSound", kFields, [&](std::size_t i, JsonReader& r) {
        switch (i) {
            case 0:
                return assign(r.read_string(), sound.id);
            case 1:
                return assign(r.read_string(), sound.familia);
            case 2:
                return assign(r.read_string(), sound.categoria);
            case 3:
                return read_optional(r, sound.prioridade, read_u32);
            case 4:
                return read_optional(r, sound.anuncio, read_text);
            case 5:
                return read_optional(r, sound.arquivo, read_text);
            case 6:
                return read_optional(r, sound.variantes, read_side_lists);
            case 7:
                // Read as a plain bool, without the null handling of the optional fields around
                // it. The member's initial false stands when the key is left out.
                return assign(r.read_bool(), sound.segueOQuadro);
            case 8:
                return read_optional(r, sound.cicloS, read_f64);
            default:
                return read_optional(r, sound.emLongaSessao, read_text);
        }
    });
    if (!read) return std::unexpected(read.error());
    return sound;
}

// Appends pairs as they are read, so an error midway leaves the earlier ones in out. That does no
// harm here, since read_pack then returns the error and drops its half-filled pack.
JsonResult<void> read_families(JsonReader& reader, std::vector<std::pair<std::string, std::string>>& out) {
    if (auto begun = reader.begin_object("an object of names"); !begun) return begun;
    while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) return {};
        auto label = reader.read_string();
        if (!label) return std::unexpected(label.error());
        out.emplace_back(std::move(**key), std::move(*label));
    }
}

JsonResult<void> read_categories(JsonReader& reader, std::map<std::string, RawCategory>& out) {
    if (auto begun = reader.begin_object(); !begun) return begun;
    while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) return {};
        auto category = read_category(reader);
        if (!category) return std::unexpected(category.error());
        // The later entry replaces the earlier one whole, without merging: a category written
        // first with a prioridade and again as an empty object ends up with none.
        out[std::move(**key)] = *category;
    }
}

// Keeps the sounds in document order and does not look for repeated ids.
JsonResult<void> read_sounds(JsonReader& reader, std::vector<RawSound>& out) {
    return base::read_json_array(reader, [&](JsonReader& r) -> JsonResult<void> {
        auto sound = read_sound(r);
        if (!sound) return std::unexpected(sound.error());
        out.push_back(std::move(*sound));
        return {};
    });
}

JsonResult<RawPack> read_pack(JsonReader& reader) {
    static constexpr std::array<JsonField, 5> kFields{{{"formato", kDefaulted},
                                                       {"regras"},
                                                       {"familias", kDefaulted},
                                                       {"categorias", kDefaulted},
                                                       {"sons"}}};
    RawPack pack;
    auto read = base::read_json_record(reader, "RawPack", kFields, [&](std::size_t i, JsonReader& r) {
        switch (i) {
            case 0:
                return read_optional(r, pack.formato, read_format);
            case 1:
                return assign(read_rules(r), pack.regras);
            case 2:
                return read_families(r, pack.familias);
            case 3:
                return read_categories(r, pack.categorias);
            default:
                return read_sounds(r, pack.sons);
        }
    });
    if (!read) return std::unexpected(read.error());
    return pack;
}

}  // namespace

JsonResult<RawPack> RawPack::from_json(std::string_view text) {
    return base::read_json_document(text, read_pack);
}

// Never fails: whatever cannot be understood gives the fallback, so callers need no error path. An
// absent value and a written null both end at 6.
std::uint32_t long_session_threshold(const std::optional<RawValue>& value) {
    constexpr std::uint32_t kFallback = 6;
    if (!value) return kFallback;
    std::string_view digits;
    if (value->kind == base::JsonKind::Number) {
        digits = value->text;
        // Only plain digits count as a number here, so -3, 1.5 and 1e3 all give 6 even though they
        // are valid JSON.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return kFallback;
    } else if (value->kind == base::JsonKind::String) {
        // Text before and after the first run of digits is ignored. For "ab12c", first is 2 and
        // end is 4, so two characters are taken and the result is 12; "007" gives 7.
        const auto first = value->text.find_first_of("0123456789");
        if (first == std::string::npos) return kFallback;
        const auto end = value->text.find_first_not_of("0123456789", first);
        // When the digits reach the end of the text, end is npos and is passed as the length,
        // which makes substr take the rest.
        digits = std::string_view(value->text).substr(first, end == std::string::npos ? end : end - first);
    } else {
        return kFallback;
    }
    std::uint64_t number = 0;
    for (char c : digits) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so number is at most 2^32-1 before the next multiplication
        // and the 64-bit value cannot overflow however long the run is. 4294967295 is returned as
        // is; 4294967296 gives 6.
        if (number > std::numeric_limits<std::uint32_t>::max()) return kFallback;
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace sound_pack
