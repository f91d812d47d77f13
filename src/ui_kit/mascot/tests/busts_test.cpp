/*
 * Checks the mascot's busts from three sides: choosing one by variant name, reading the corner
 * geometry that goes with it, and the embedded pictures themselves. The geometry tests run both on
 * the embedded texts and on small JSON strings made by geometry(), with a log capture to count
 * warnings. The picture tests walk the WebP container byte by byte, then decode the image and
 * sample pixels at places computed from the corners, so a picture and a geometry that drift apart
 * make them fail.
 */
#include "ui_kit/mascot/busts.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/log_capture.h"
#include "ui_kit/bust_asset.h"

namespace ui_kit::mascot {
namespace {

// Has to equal the message logged by the loader, since the capture is searched by it.
constexpr std::string_view kUnreadable = "the bust's corners are unreadable";

TEST(BustsTest, VariantNamesPickTheirBustByExactName) {
    // Index 0 is the answer for no name, an empty one and one that does not match. "Rena" fails on
    // case, "gorro " on its trailing space and "pisca" because a prefix of "pisca-pisca" is not
    // enough.
    const std::pair<std::optional<std::string_view>, std::size_t> cases[] = {
        {std::nullopt, 0}, {"", 0},      {"rena", 9},        {"Rena", 0},   {"gorro-dormir", 6},
        {"gorro", 5},      {"pisca", 0}, {"pisca-pisca", 8}, {"pipoca", 1}, {"gorro ", 0},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(bust_index(name), index) << name.value_or("(none)");
}

TEST(BustsTest, EveryBustPathIsServedAndOnlyItsExactPath) {
    for (const BustEntry& entry : kBusts) {
        const auto bytes = bust_asset(entry.asset_path);
        // Stops here when a path is not served, as the next line dereferences the result.
        ASSERT_TRUE(bytes) << entry.asset_path;
        EXPECT_TRUE(bytes->starts_with("RIFF")) << entry.asset_path;
    }
    // Each path departs from the served form in one way: a leading slash, upper case, no folder,
    // no extension.
    for (const char* path : {"/mascot/tavix-robo-busto-rena.webp", "MASCOT/TAVIX-ROBO-BUSTO-RENA.WEBP",
                             "tavix-robo-busto-rena.webp", "mascot/tavix-robo-busto-rena"}) {
        EXPECT_FALSE(bust_asset(path)) << path;
    }
}

TEST(BustsTest, EmbeddedGeometriesAllReadWithTheirCorners) {
    // The capture has to exist before the load, or warnings from it would be missed and the empty
    // check would prove nothing.
    platform::log::Capture log;
    const auto list = load_bust_geometry();
    EXPECT_TRUE(log.events().empty());
    for (std::size_t i = 0; i < kBustCount; ++i) {
        ASSERT_TRUE(list[i]) << kBusts[i].asset_path;
        EXPECT_EQ(list[i]->largura, 192.0F);
        EXPECT_EQ(list[i]->altura, 192.0F);
        EXPECT_TRUE(list[i]->antena);
    }
    // A and B differ only in one corner of the left screen; B's four busts share one geometry.
    EXPECT_FLOAT_EQ(list[0]->telas[0][2].x, 86.83F);
    EXPECT_FLOAT_EQ(list[1]->telas[0][2].x, 86.84F);
    EXPECT_EQ(list[0]->telas[1], list[1]->telas[1]);
    // Compares whole geometries, so a change to the corners or antenna of one of these busts
    // without the others fails here.
    for (const std::size_t b : {2, 3, 8}) EXPECT_EQ(list[b], list[1]);
    EXPECT_EQ(list[5], list[6]);
    EXPECT_EQ(list[4]->telas[1][2], (screens::Point{126.56F, 139.23F}));
    EXPECT_EQ(list[9]->antena, (screens::Point{101.71F, 40.84F}));
    EXPECT_EQ(list[7]->telas[0][0], (screens::Point{60.41F, 67.98F}));
    // Compares addresses, not contents: both calls must return the same object.
    EXPECT_EQ(&bust_geometry(), &bust_geometry()) << "read once";
    EXPECT_EQ(bust_geometry(), list);
}

// Puts `rest` just before the closing brace, so it must be empty or start with a comma. Passing ""
// leaves the antenna out.
std::string geometry(std::string_view screens, std::string_view rest = R"(, "antena": [1, 2])") {
    return std::string(R"({"largura": 192, "altura": 192, "telas": )") + std::string(screens) +
           std::string(rest) + "}";
}

constexpr std::string_view kScreens = "[[[0, 0], [1, 0], [1, 1], [0, 1]], [[2, 0], [3, 0], [3, 1], [2, 1]]]";

TEST(BustsTest, GeometryReaderCases) {
    struct Case {
        std::string text;
        bool readable;
        bool antenna;
    };
    // An absent or null antenna and unknown keys are accepted. Refused are a third screen, a
    // screen with three corners, an antenna with three numbers, a missing "largura", a repeated
    // "largura" and text after the document.
    const Case cases[] = {
        {geometry(kScreens), true, true},
        {geometry(kScreens, R"(, "antena": null)"), true, false},
        {geometry(kScreens, ""), true, false},
        {geometry(kScreens, R"(, "antena": [1, 2], "cor": {"x": [1]}, "nota": "x")"), true, true},
        {geometry("[[[0, 0], [1, 0], [1, 1], [0, 1]], [[2, 0], [3, 0], [3, 1], [2, 1]], [[0, 0], [1, 0], [1, "
                  "1], [0, 1]]]"),
         false, false},
        {geometry("[[[0, 0], [1, 0], [1, 1]], [[2, 0], [3, 0], [3, 1], [2, 1]]]"), false, false},
        {geometry(kScreens, R"(, "antena": [1, 2, 3])"), false, false},
        {R"({"altura": 192, "telas": )" + std::string(kScreens) + "}", false, false},
        {geometry(kScreens, R"(, "largura": 100)"), false, false},
        {geometry(kScreens) + " []", false, false},
    };
    for (const Case& c : cases) {
        const auto bust = read_bust(c.text);
        EXPECT_EQ(bust.has_value(), c.readable) << c.text;
        // Refused texts have no bust to ask, so the `antenna` value in their rows is not looked
        // at.
        if (bust) {
            EXPECT_EQ(bust->antena.has_value(), c.antenna) << c.text;
        }
    }
}

TEST(BustsTest, AnUnreadableGeometryWarnsOnceNamingItsPictureAndLeavesTheOthers) {
    std::array<std::string, kBustCount> texts;
    // Starts from the real texts so that index 4, replaced next with a three-screen geometry, is
    // the only one that can fail.
    for (std::size_t i = 0; i < kBustCount; ++i) texts[i] = embedded_bust_geometry(i);
    texts[4] = geometry(
        "[[[0, 0], [1, 0], [1, 1], [0, 1]], [[2, 0], [3, 0], [3, 1], [2, 1]], [[0, 0], [1, 0], [1, 1], [0, "
        "1]]]");
    platform::log::Capture log;
    const auto list = load_bust_geometry(texts);
    const auto warnings = log.with_message(kUnreadable);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "ui_kit::mascot");
    EXPECT_EQ(warnings[0].field("picture"), "mascot/tavix-robo-busto-capacete.webp");
    EXPECT_TRUE(warnings[0].field("error"));
    // The failure stays in its own slot: index 4 is empty and its neighbours keep their geometry.
    for (std::size_t i = 0; i < kBustCount; ++i) EXPECT_EQ(list[i].has_value(), i != 4) << i;
}

// The little-endian size of the RIFF chunk at `at`.
std::uint32_t chunk_size(std::string_view bytes, std::size_t at) {
    // Skips the four-byte chunk name. The cast through unsigned char matters where char is signed:
    // a byte 0x90 would otherwise widen to 0xFFFFFF90 and spoil the sum.
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 4 + i]));
    };
    // Lowest byte first: the bytes 0A 01 00 00 give 10 + 256 = 266.
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

TEST(BustsTest, PicturesAreExtendedWebPWithAlphaAndLossyColours) {
    for (const BustEntry& entry : kBusts) {
        const std::string_view bytes = *bust_asset(entry.asset_path);
        // Guards the fixed offsets read below, the form name at 8 to 11 and the flags at 20.
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes.substr(8, 4), "WEBP");
        std::vector<std::string_view> chunks;
        // The chunks begin at 12, after "RIFF", its size and "WEBP". The condition asks for a
        // whole eight-byte chunk header before reading one.
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            chunks.push_back(bytes.substr(at, 4));
            // RIFF pads odd-sized chunks with one byte that the size does not count. A size of 10
            // advances 18 bytes, a size of 11 advances 20.
            at += 8 + chunk_size(bytes, at) + (chunk_size(bytes, at) & 1U);
        }
        EXPECT_EQ(chunks, (std::vector<std::string_view>{"VP8X", "ALPH", "VP8 "})) << entry.asset_path;
        // Byte 20 is the first of the VP8X payload: 12 bytes of file header plus 8 of chunk
        // header.
        EXPECT_TRUE(static_cast<unsigned char>(bytes[20]) & 0x10U) << "the alpha flag";
    }
}

QImage picture(const BustEntry& entry) {
    const auto bytes = *bust_asset(entry.asset_path);
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))
        .convertToFormat(QImage::Format_ARGB32);
}

// `t` may go past 1, which continues the line beyond `b`; the test below uses this to step outside
// a screen.
screens::Point lerp(screens::Point a, screens::Point b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Near-black and almost opaque; the margins leave room for the small colour shifts of lossy
// compression.
bool is_glass(const QColor& c) {
    return c.alpha() > 240 && c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

TEST(BustsTest, EachPictureHasGlassOverItsScreensAndItsAntennaTip) {
    const auto& list = bust_geometry();
    for (std::size_t i = 0; i < kBustCount; ++i) {
        const QImage image = picture(kBusts[i]);
        ASSERT_EQ(image.size(), QSize(192, 192)) << kBusts[i].asset_path;
        const Bust& bust = *list[i];
        for (const Quad& q : bust.telas) {
            // The midpoint of the two diagonals' midpoints, which is the average of the four
            // corners, so it also works for quadrilaterals that are not rectangles.
            const screens::Point centre = lerp(lerp(q[0], q[2], 0.5F), lerp(q[1], q[3], 0.5F), 0.5F);
            for (const screens::Point corner : q) {
                // Just inside each corner, the glass; well outside it, the face around the screens.
                const screens::Point in = lerp(corner, centre, 0.12F);
                // With the centre at x = 100 and a corner at x = 60 this gives x = 50, ten pixels
                // beyond the corner.
                const screens::Point out = lerp(centre, corner, 1.25F);
                EXPECT_TRUE(is_glass(image.pixelColor(int(in.x), int(in.y))))
                    << kBusts[i].asset_path << " inside near (" << corner.x << ", " << corner.y << ")";
                EXPECT_FALSE(is_glass(image.pixelColor(int(out.x), int(out.y))))
                    << kBusts[i].asset_path << " outside near (" << corner.x << ", " << corner.y << ")";
            }
            EXPECT_TRUE(is_glass(image.pixelColor(int(centre.x), int(centre.y))));
        }
        // The geometry is in the picture's own 192 by 192 pixels, so its coordinates index the
        // image without scaling.
        const QColor tip = image.pixelColor(int(bust.antena->x), int(bust.antena->y));
        EXPECT_GT(tip.alpha(), 240) << kBusts[i].asset_path;
        EXPECT_GT(tip.red(), 150) << kBusts[i].asset_path << ": the tip's red bulb";
    }
}

}  // namespace
}  // namespace ui_kit::mascot
