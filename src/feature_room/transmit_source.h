#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QImage>
#include <QString>

namespace feature_room {

// A whole display. `size` is shown as it stands ("2560 × 1440").
struct DisplaySource {
    std::string size;
    std::uint32_t number = 0;
    bool main = false;
    bool operator==(const DisplaySource&) const = default;
};

// One window of a program; `app` may be empty.
struct WindowSource {
    std::string title;
    std::string app;
    bool operator==(const WindowSource&) const = default;
};

// A thumbnail the backend took. `generation` is stamped by Transmit when it takes the picture in,
// so the image's address changes with every new picture of one source.
struct ImagePreview {
    QImage image;
    std::uint64_t generation = 0;
    bool operator==(const ImagePreview& other) const { return generation == other.generation; }
};

// A key from which a made-up screen is drawn.
struct PlaceholderPreview {
    std::string key;
    bool operator==(const PlaceholderPreview&) const = default;
};

using SourcePreview = std::variant<ImagePreview, PlaceholderPreview>;

// The two lines a source is shown with.
struct SourceLabel {
    QString primary;
    QString secondary;
    bool operator==(const SourceLabel&) const = default;
};

// One display or window that can be streamed.
struct TransmitSource {
    std::string id;
    std::variant<DisplaySource, WindowSource> kind;
    std::optional<SourcePreview> preview;
    std::uint8_t preview_style = 0;
    bool plays_sound = false;

    [[nodiscard]] const DisplaySource* display() const { return std::get_if<DisplaySource>(&kind); }
    [[nodiscard]] const WindowSource* window() const { return std::get_if<WindowSource>(&kind); }
    // The sound switch's position right after this source is picked: on for a window of a named
    // program that plays sound of its own.
    [[nodiscard]] bool default_share_sound() const;
    // The picker's search: an empty (or all white space) query matches everything; otherwise only
    // windows whose "title app" contains the query, both lower-cased.
    [[nodiscard]] bool matches(QStringView query) const;
    // Display: "Display N" over the size (marked when main); window: the title over the program.
    [[nodiscard]] SourceLabel label() const;
    bool operator==(const TransmitSource&) const = default;
};

// The query as the picker compares it: white space trimmed at both ends, fully lower-cased.
QString normalized_query(QStringView query);
[[nodiscard]] inline bool has_query(QStringView query) {
    return !normalized_query(query).isEmpty();
}

struct QualityPreset {
    std::string id;
    bool recommended = false;
    bool operator==(const QualityPreset&) const = default;
};

// One preset per id, in the given order; "auto" is the recommended one.
std::vector<QualityPreset> quality_presets(std::span<const std::string_view> ids);
// The eight presets every backend of this program offers, "auto" first.
std::vector<QualityPreset> standard_quality_presets();

}  // namespace feature_room
