#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui_kit/mascot/busts.h"
#include "ui_kit/mascot/params.h"
#include "ui_kit/mascot/screen_layers.h"

namespace ui_kit::mascot {

// The palette's four screen colours: the lit pupil, dark ink, the glass and lids, the flash and noise.
struct ScreensColors {
    QColor lit;
    QColor ink;
    QColor shade;
    QColor flash;

    friend bool operator==(const ScreensColors&, const ScreensColors&) = default;
};

// What the mascot hands its screens in a frame.
struct ScreensInput {
    ScreensColors colors;
    std::size_t variant = 0;
    Params channels;
    Bust bust;
};

// What an image was drawn for: channels compared in steps of 1/1024, colours and scale exactly.
struct ScreensKey {
    std::size_t variant = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<QRgba64, 4> colors{};
    std::array<std::int32_t, 12> channels{};
    float scale = 0;
    std::uint8_t shape = 0;

    static ScreensKey of(const ScreensInput& input, std::uint32_t width, std::uint32_t height, float scale);
    friend bool operator==(const ScreensKey&, const ScreensKey&) = default;
};

// A layer placed on one screen of the bust, in device pixels, with its colour.
struct MappedLayer {
    std::vector<std::vector<QPointF>> contours;
    QColor color;  // alpha already multiplied by the layer's opacity
};

// The colour a layer paints with.
QColor layer_color(const ScreenLayer& layer, const ScreensColors& colors);
// Both screens' layers (all of the left screen first) placed through the bilinear map of each quadrilateral
// scaled by (sx, sy).
std::vector<MappedLayer> map_layers(const std::vector<ScreenLayer>& layers, const Bust& bust,
                                    const ScreensColors& colors, double sx, double sy);
// A premultiplied picture of the layers, anti-aliased with the non-zero rule; none at zero size or beyond
// kMaxSide on a side.
std::optional<QImage> rasterize_layers(std::uint32_t width, std::uint32_t height,
                                       const std::vector<MappedLayer>& layers);
inline constexpr std::uint32_t kMaxSide = 4096;

// The mascot's cached screens picture: drawn again only when its key changes.
class ScreensState {
public:
    // The picture for `input` over `bounds` (logical pixels) at the window's `scale`; none for an empty box.
    const std::optional<QImage>& image_for(const ScreensInput& input, const QRectF& bounds, float scale);
    // How many pictures were drawn, for the tests of the cache.
    [[nodiscard]] std::uint64_t draws() const { return draws_; }
    [[nodiscard]] const std::optional<ScreensKey>& key() const { return key_; }

private:
    std::optional<ScreensKey> key_;
    std::optional<QImage> image_;
    std::uint64_t draws_ = 0;
};

}  // namespace ui_kit::mascot
