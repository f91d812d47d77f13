/*
 * Parses the design tokens from JSON text into typed structs and supplies the copy embedded in the
 * program. parse hands the text to read_design_tokens, which reads the top-level fields in one
 * pass and sets other values aside; read_scales then reads its four groups from those. Small
 * readers for each struct share read_into and read_map. The first error ends the reading and is
 * passed up unchanged, so a caller gets either a complete DesignTokens or an error.
 */
#include "ui_kit/design_tokens.h"

#include <QFile>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/json_reader.h"
#include "base/json_record.h"

namespace ui_kit {
namespace {

using base::JsonReader;
using base::JsonResult;

// A Qt resource path, so opening it needs no file on disk.
constexpr std::string_view kEmbeddedPath = ":/tavix/ui_kit/tokens.json";

// Moves a successful value into the target, or passes the error on and leaves the target as it
// was. This lets each field reader be a single return.
template <typename T>
JsonResult<void> read_into(T& target, JsonResult<T> value) {
    if (!value) return std::unexpected(value.error());
    target = std::move(*value);
    return {};
}

JsonResult<void> read_f32(float& target, JsonReader& reader) {
    return read_into(target, reader.read_f32("f32"));
}

// A JSON object whose every key is an entry; an entry given twice keeps the later value.
template <typename ReadEntry>
JsonResult<void> read_map(JsonReader& reader, ReadEntry&& read_entry) {
    // An empty object succeeds and adds nothing. The first entry that fails stops the loop, with
    // the entries before it already stored.
    if (auto begin = reader.begin_object("a map"); !begin) return begin;
    while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) return {};
        if (auto entry = read_entry(std::move(**key), reader); !entry) return entry;
    }
}

JsonResult<void> read_color_map(ColorMap& map, JsonReader& reader) {
    return read_map(reader, [&map](std::string key, JsonReader& entry) {
        // Indexing creates the entry if the key is new, even when reading its value fails; that
        // does no harm because a failed parse hands out no tokens.
        return read_into(map[std::move(key)], entry.read_string("a string"));
    });
}

// The index passed to the callback is the position in kFields, so light must stay first there.
JsonResult<void> read_mode_colors(ModeColors& colors, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 2> kFields{{{"light"}, {"dark"}}};
    return base::read_json_record(reader, "ModeColors", kFields, [&colors](std::size_t i, JsonReader& field) {
        return read_color_map(i == 0 ? colors.light : colors.dark, field);
    });
}

JsonResult<void> read_radii(RadiiTokens& radii, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 6> kFields{
        {{"xs"}, {"sm"}, {"md"}, {"plate"}, {"lg"}, {"xl"}}};
    // These pointers run parallel to kFields: the third name, md, fills the third target. A radius
    // added or moved in one list must be changed in the other too, or values land in the wrong
    // member.
    const std::array<float*, 6> targets{&radii.xs, &radii.sm, &radii.md, &radii.plate, &radii.lg, &radii.xl};
    return base::read_json_record(reader, "RadiiTokens", kFields, [&](std::size_t i, JsonReader& field) {
        return read_f32(*targets[i], field);
    });
}

JsonResult<void> read_fonts(FontTokens& fonts, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 3> kFields{{{"sans"}, {"display"}, {"mono"}}};
    // Same order as kFields, since the index picks the target.
    const std::array<std::string*, 3> targets{&fonts.sans, &fonts.display, &fonts.mono};
    return base::read_json_record(reader, "FontTokens", kFields, [&](std::size_t i, JsonReader& field) {
        return read_into(*targets[i], field.read_string("a string"));
    });
}

// Four control points exactly. More than four is told apart from fewer, with the count of all found.
JsonResult<std::array<float, 4>> read_easing(JsonReader& reader) {
    constexpr std::string_view kExpected = "an array of length 4";
    if (auto begin = reader.begin_array(kExpected); !begin) return std::unexpected(begin.error());
    std::array<float, 4> points{};
    std::size_t count = 0;
    while (true) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        // Only four values fit in the array. Later ones are skipped so the reader moves past them,
        // but still counted: six elements store four, skip two and report a length of 6.
        if (count < points.size()) {
            if (auto point = read_f32(points[count], reader); !point) return std::unexpected(point.error());
        } else if (auto skipped = reader.skip_value(); !skipped) {
            return std::unexpected(skipped.error());
        }
        ++count;
    }
    // Checked only after the closing bracket, when the count is final; an empty array reports 0.
    if (count < points.size()) return std::unexpected(reader.invalid_length(count, kExpected));
    if (count > points.size()) return std::unexpected(reader.invalid_length(count, "4 elements in sequence"));
    return points;
}

// Both fields are open maps, so any duration or easing name is accepted. Durations must be
// unsigned 64-bit integers, and each easing an array of four numbers.
JsonResult<void> read_motion(MotionTokens& motion, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 2> kFields{{{"durations"}, {"easings"}}};
    return base::read_json_record(
        reader, "MotionTokens", kFields, [&motion](std::size_t i, JsonReader& field) {
            if (i == 0) {
                return read_map(field, [&motion](std::string key, JsonReader& entry) {
                    return read_into(motion.durations[std::move(key)],
                                     entry.read_integer<std::uint64_t>("u64"));
                });
            }
            return read_map(field, [&motion](std::string key, JsonReader& entry) {
                return read_into(motion.easings[std::move(key)], read_easing(entry));
            });
        });
}

JsonResult<void> read_elevation(ElevationTokens& elevation, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 3> kFields{{{"y"}, {"blur"}, {"spread"}}};
    // Same order as kFields; swapping two entries here would still compile, as all are floats.
    const std::array<float*, 3> targets{&elevation.y, &elevation.blur, &elevation.spread};
    return base::read_json_record(reader, "ElevationTokens", kFields, [&](std::size_t i, JsonReader& field) {
        return read_f32(*targets[i], field);
    });
}

JsonResult<void> read_shadows(ShadowTokens& shadows, JsonReader& reader) {
    static constexpr std::array<base::JsonField, 4> kFields{{{"sm"}, {"md"}, {"lg"}, {"xl"}}};
    // Each size is a nested record, so the index picks a whole elevation to fill, in the order of
    // kFields.
    const std::array<ElevationTokens*, 4> targets{&shadows.sm, &shadows.md, &shadows.lg, &shadows.xl};
    return base::read_json_record(reader, "ShadowTokens", kFields, [&](std::size_t i, JsonReader& field) {
        return read_elevation(*targets[i], field);
    });
}

// One top-level entry that is not an own field, kept unread. The key is a copy, and the raw value
// gets a reader of its own later.
struct SetAside {
    std::string key;
    base::JsonRawValue value;
};

// The groups are read only after the own fields have all been found, from the values set aside in file
// order, so their errors come after the own fields' absence.
JsonResult<void> read_scales(TokenScales& scales, const std::vector<SetAside>& set_aside,
                             const JsonReader& top) {
    static constexpr std::array<std::string_view, 4> kKeys{"radii", "fonts", "motion", "shadows"};
    std::array<bool, 4> seen{};
    for (const auto& entry : set_aside) {
        const auto found = std::ranges::find(kKeys, entry.key);
        // Keys outside the four groups are ignored, so a tokens file may carry extra entries.
        if (found == kKeys.end()) continue;
        const auto index = static_cast<std::size_t>(found - kKeys.begin());
        JsonReader group(entry.value);
        // The duplicate is refused before its value is read. Without this check the later group
        // would overwrite the earlier one, and maps would mix entries of both.
        if (seen[index]) return std::unexpected(group.duplicate_field(entry.key));
        seen[index] = true;
        JsonResult<void> read;
        // The cases follow the order of kKeys, with the default standing for index 3, shadows. A
        // new group needs its key, a larger seen array and its own case.
        switch (index) {
            case 0:
                read = read_radii(scales.radii, group);
                break;
            case 1:
                read = read_fonts(scales.fonts, group);
                break;
            case 2:
                read = read_motion(scales.motion, group);
                break;
            default:
                read = read_shadows(scales.shadows, group);
                break;
        }
        if (!read) return read;
    }
    // Only the first absent group is reported, in the order of kKeys and not of the file. An error
    // in a group that is present comes before this one.
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!seen[i]) return std::unexpected(top.missing_field(kKeys[i]));
    }
    return {};
}

JsonResult<DesignTokens> read_design_tokens(JsonReader& reader) {
    static constexpr std::array<base::JsonField, 4> kFields{
        {{"name"}, {"radius"}, {"font_size"}, {"colors"}}};
    DesignTokens tokens;
    std::vector<SetAside> set_aside;
    base::JsonRecordOptions options;
    // The scale groups are recognised by their keys, which an array would not carry.
    options.accept_array_form = false;
    // Collects into the local list by reference, so the list must outlive the record reading. A
    // value that cannot be captured fails the whole parse, even under a key that would later be
    // ignored.
    options.unknown_key = [&set_aside](std::string_view key, JsonReader& value) -> JsonResult<void> {
        auto raw = value.capture_value();
        if (!raw) return std::unexpected(raw.error());
        set_aside.push_back({std::string(key), *raw});
        return {};
    };
    auto own = base::read_json_record(
        reader, "DesignTokens", kFields,
        [&tokens](std::size_t i, JsonReader& field) -> JsonResult<void> {
            switch (i) {
                case 0:
                    return read_into(tokens.name, field.read_string("a string"));
                case 1:
                    return read_f32(tokens.radius, field);
                case 2:
                    return read_f32(tokens.font_size, field);
                default:
                    return read_mode_colors(tokens.colors, field);
            }
        },
        options);
    // Own-field errors return here, before any group is looked at.
    if (!own) return std::unexpected(own.error());
    if (auto scales = read_scales(tokens.scales, set_aside, reader); !scales) {
        return std::unexpected(scales.error());
    }
    return tokens;
}

}  // namespace

base::JsonResult<DesignTokens> DesignTokens::parse(std::string_view text) {
    return base::read_json_document(text, read_design_tokens);
}

std::string_view embedded_design_tokens_text() {
    // The resource is read once, on the first call, and C++ makes that initialisation thread-safe.
    // The array must be static because the returned view points into it.
    static const QByteArray bytes = [] {
        QFile file(QString::fromLatin1(kEmbeddedPath.data(), qsizetype(kEmbeddedPath.size())));
        if (!file.open(QIODevice::ReadOnly)) base::fatal("the design tokens are embedded in the program");
        return file.readAll();
    }();
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Parses the text anew on each call and gives the caller its own tokens.
DesignTokens read_embedded_design_tokens() {
    auto tokens = DesignTokens::parse(embedded_design_tokens_text());
    // The dereference below relies on fatal not returning.
    if (!tokens) base::fatal("contracts/tokens/tokens.json is valid: " + tokens.error().display());
    return std::move(*tokens);
}

}  // namespace ui_kit
