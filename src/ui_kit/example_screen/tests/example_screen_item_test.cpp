/*
 * Loads the QML element ExampleScreen into a real scene and checks its grabbed pixels and its
 * paint counter. The fixture installs the theme and the tokens, loads a white page with one item
 * on it and renders once, so a test starts from a picture already painted. One test then reads
 * colours out of a frame, the other compares paints() before and after setters and appearance
 * switches.
 */
#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>

#include "framework/globals.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/example_screen/example_screen_item.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

Q_IMPORT_QML_PLUGIN(Tavix_ExampleScreenPlugin)

namespace ui_kit::example_screen {
namespace {

// A fixed answer, so the tests don't depend on the appearance the machine is set to.
class LightAppearance final : public SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

class ExampleScreenItemTest : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp and gtest then skips the test body, so item is not null inside a
    // test.
    void SetUp() override {
        KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(theme::install(read_embedded_design_tokens()));
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.ExampleScreen
            Rectangle {
                color: "white"
                ExampleScreen { objectName: "screen"; x: 10; y: 10; width: 320; height: 180; seedText: "bruno"; kind: hashVariant; radius: 12 }
            })",
                                    {}, {340, 200}))
            << qml.errors().toStdString();
        item = qobject_cast<ExampleScreenItem*>(qml.find("screen"));
        ASSERT_NE(item, nullptr);
        render();
    }
    void TearDown() override {
        framework::clear_global<tokens::Tokens>();
        framework::clear_global<KitTheme>();
    }

    // Grabbing renders a frame, which paints the item when it asked for it.
    void render() { (void)qml.grab(); }

    test_support::QmlFixture qml;
    ExampleScreenItem* item = nullptr;
};

TEST_F(ExampleScreenItemTest, DrawsInsideItsRoundedCornersWithASmoothEdge) {
    EXPECT_EQ(item->kind(), 1) << "bit 1 of the hash of \"bruno\" is set";
    const QImage frame = qml.grab().convertToFormat(QImage::Format_ARGB32);
    // Pixel (10, 10) is the item's own top left corner. Its centre lies about 16.3 from the arc's
    // centre at (12, 12) in the item, beyond the radius of 12.
    EXPECT_EQ(frame.pixelColor(10, 10), QColor(Qt::white)) << "the corner lies outside the rounded root";
    EXPECT_NE(frame.pixelColor(170, 100), QColor(Qt::white)) << "the picture fills the inside";
    // Along the corner's diagonal the edge passes through mixed pixels, not only white and picture.
    bool blended = false;
    // The arc crosses the diagonal about 12 - 12 / 1.414 = 3.5 from the item's corner, near 13.5
    // on the page, so 10 to 19 spans the edge.
    for (int d = 10; d < 20; ++d) {
        const QColor c = frame.pixelColor(d, d);
        const QColor inside = frame.pixelColor(30, 30);
        if (c != QColor(Qt::white) && c != inside) blended = true;
    }
    EXPECT_TRUE(blended) << "an anti-aliased edge";
}

TEST_F(ExampleScreenItemTest, PaintsAgainOnlyWhenSomethingChanged) {
    const int before = item->paints();
    // These are the values the QML already set; kind is 1 there through hashVariant.
    item->set_seed_text("bruno");
    item->set_kind(1);
    item->set_radius(12);
    render();
    EXPECT_EQ(item->paints(), before) << "the same inputs keep the picture";

    item->set_kind(3);
    render();
    EXPECT_EQ(item->paints(), before + 1);

    theme::set_appearance(tokens::Appearance::Dark);
    render();
    EXPECT_EQ(item->paints(), before + 2) << "the dark palette's stage colours differ";
    theme::set_appearance(tokens::Appearance::Dark);
    render();
    EXPECT_EQ(item->paints(), before + 2);
}

}  // namespace
}  // namespace ui_kit::example_screen
