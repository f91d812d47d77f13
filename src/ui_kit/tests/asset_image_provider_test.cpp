#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "ui_kit/asset_image_provider.h"

namespace ui_kit {
namespace {

int opaque_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) == 255;
    }
    return count;
}

TEST(AssetImageProviderTest, TintsTheDrawnPixelsAndKeepsTheRestClear) {
    AssetImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage("icons/x.svg?color=ff336699", &size, {48, 48});
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, QSize(48, 48));
    // The x crosses the centre; the corners stay empty.
    EXPECT_EQ(image.pixelColor(24, 24).toRgb(), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    // Eight digits carry the alpha first, as a QML colour's text does.
    const QImage faint = provider.requestImage("icons/x.svg?color=80112233", &size, {48, 48});
    EXPECT_NEAR(qAlpha(faint.pixel(24, 24)), 128, 1);
    EXPECT_EQ(opaque_pixels(faint), 0);
}

TEST(AssetImageProviderTest, SizesFollowTheDrawing) {
    AssetImageProvider provider;
    QSize size;
    // The wordmark has no size of its own: its view box gives it, and one side gives the other.
    EXPECT_EQ(provider.requestImage("brand/tavix-wordmark.svg", &size, {}).size(), QSize(2092, 758));
    EXPECT_EQ(provider.requestImage("brand/tavix-wordmark.svg", &size, {209, 0}).size(), QSize(209, 76));
    EXPECT_EQ(provider.requestImage("mascot/tavix-robo-busto-rena.webp", &size, {}).size(), QSize(192, 192));
    EXPECT_EQ(provider.requestImage("mascot/tavix-robo-busto.webp", &size, {96, 96}).size(), QSize(96, 96));
}

TEST(AssetImageProviderTest, BadRequestsGiveNoPicture) {
    AssetImageProvider provider;
    QSize size;
    for (const char* id : {"icons/nope.svg", "", "icons/", "ICONS/X.SVG?color=ff0000"}) {
        EXPECT_TRUE(provider.requestImage(id, &size, {24, 24}).isNull()) << id;
    }
    // An unreadable colour draws the icon untinted rather than hiding it.
    EXPECT_FALSE(provider.requestImage("icons/x.svg?color=#zz", &size, {24, 24}).isNull());
}

TEST(AssetImageProviderTest, TintTexts) {
    EXPECT_EQ(parse_tint(u"336699"), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(parse_tint(u"80336699"), QColor(0x33, 0x66, 0x99, 0x80));
    for (const char16_t* bad : {u"", u"12345", u"1234567", u"#336699", u"33669g", u"123456789"}) {
        EXPECT_FALSE(parse_tint(bad)) << QString::fromUtf16(bad).toStdString();
    }
}

}  // namespace
}  // namespace ui_kit
