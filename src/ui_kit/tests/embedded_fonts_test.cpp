/*
 * Registers the embedded fonts, then asks Qt for each family and weight in a table and checks the
 * font it matched.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include "ui_kit/embedded_fonts.h"

namespace ui_kit {
namespace {

TEST(EmbeddedFontsTest, TheTokensFamiliesReachTheEmbeddedWeights) {
    const auto fonts = register_embedded_fonts();
    ASSERT_TRUE(fonts) << fonts.error().display();
    ASSERT_EQ(fonts->size(), 8u);
    for (const auto& font : *fonts) EXPECT_FALSE(font.family.isEmpty()) << font.file.toStdString();

    const struct {
        const char* family;
        int weight;
    } cases[] = {
        {"Inter", QFont::Normal},
        {"Inter", QFont::Medium},
        {"Inter", QFont::DemiBold},
        {"Inter", QFont::Bold},
        {"Bricolage Grotesque", QFont::Bold},
        {"Bricolage Grotesque", QFont::ExtraBold},
        {"JetBrains Mono", QFont::Medium},
        {"JetBrains Mono", QFont::Bold},
    };
    for (const auto& c : cases) {
        QFont font(c.family);
        font.setWeight(QFont::Weight(c.weight));
        const QFontInfo info(font);
        // QFontInfo describes the font Qt matched, not the one asked for, so a fallback to another
        // family or weight shows here. Only five letters are compared, as "Brico" for the second
        // family, so the rest of the reported name may differ.
        EXPECT_TRUE(info.family().startsWith(QString::fromLatin1(c.family).left(5))) << c.family;
        EXPECT_EQ(info.weight(), c.weight) << c.family << " " << c.weight;
    }
}

}  // namespace
}  // namespace ui_kit
