/*
 * Loads one QML gallery that shows the shared widgets and checks what they render: text, geometry
 * and colours. SetUp installs the fonts, the theme and the image provider and then loads the
 * gallery, so each test starts from a fresh scene in light appearance. The tests find items by
 * object name, read their properties through Qt's meta-object system and compare them with literal
 * sizes or with the active token palette. Only the colour test changes the appearance after
 * loading, and it repeats its checks in both modes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QQuickItem>

#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/initials.h"
#include "ui_kit/theme.h"

namespace ui_kit {
namespace {

using testing::KitTest;
using tokens::Appearance;

// Every shared widget once; outside text that looks like markup must stay text.
constexpr const char* kGallery = R"(
    import QtQuick
    import QtQuick.Layouts
    import Tavix.Kit
    Rectangle {
        color: Kit.colors["background"]
        Column {
            x: 16; y: 16; width: 600; spacing: 14
            Lockup { objectName: "lockup-row"; size: 1 }
            Lockup { elementId: "lockup-large"; size: 4 }
            PageHeader { objectName: "page-header"; title: "Configurações"; caption: "Idioma, aparência e sons" }
            PageHeader { objectName: "page-header-bare"; title: "Desempenho" }
            StatusLine { objectName: "home-status"; text: "Não foi possível carregar <b>x</b>" }
            Row {
                spacing: 12
                Caption { text: "extra small"; size: Kit.XSmall }
                Caption { text: "medium" }
                Caption { text: "large"; size: Kit.Large }
                Caption { objectName: "caption-13"; text: "13 px"; pixelSize: 13 }
            }
            SectionLabel { objectName: "section"; label: "canais de voz" }
            Row {
                spacing: 8
                LiveBadge { objectName: "live"; label: "ao vivo" }
                LiveBadge { objectName: "live-stage"; label: "ao vivo"; stage: true }
                CountBadge { objectName: "count"; text: "3" }
                CountBadge { objectName: "count-small"; text: "7"; small: true; tone: CountBadge.Live }
                CountBadge { objectName: "count-wide"; text: "999"; tone: CountBadge.Destructive }
                CountBadge { objectName: "count-empty" }
                UnreadDot { objectName: "unread"; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 8
                Initials { objectName: "initials"; name: "maria clara"; size: 2.25 }
                Initials { name: "élio"; size: 2 }
                Initials { name: "a ßb"; size: 1.75 }
                Initials { objectName: "initials-markup"; name: "<b>x</b>"; size: 1.5 }
                Initials { objectName: "initials-branded"; name: "Você"; size: 1.25; branded: true }
            }
            RowLayout {
                width: 600; spacing: 12
                StatCard { objectName: "stat"; label: "Quadros por segundo"; value: "60" }
                StatCard { objectName: "stat-hint"; label: "Memória"; value: "182 MB"; hint: "conjunto residente" }
            }
            CenterHeader {
                objectName: "center"; width: 600
                icon: "icons/hash.svg"; title: "geral"
                KitIcon { objectName: "center-trailing"; path: "icons/users.svg"; color: Tokens.colors.textMuted }
            }
            CenterHeader {
                objectName: "center-long"; width: 600
                icon: "icons/message-square.svg"; title: "Mensagens"
                subtitle: "um subtítulo longo demais para caber inteiro nesta barra, que termina com reticências e nunca quebra"
                leading: KitIcon { path: "icons/corner-up-left.svg"; color: Tokens.colors.textMuted }
                KitIcon { objectName: "center-long-trailing"; path: "icons/x.svg"; color: Tokens.colors.textMuted }
            }
        }
    }
)";

// Holds the loaded gallery and the lookups the tests share. An ASSERT that fails in SetUp makes
// GoogleTest skip the test body, so the tests below can rely on a loaded root.
class WidgetsQmlTest : public KitTest {
protected:
    // The order matters: set_appearance needs the Tokens global that install stores, and the image
    // provider has to be on the engine before the gallery asks for images.
    void SetUp() override {
        KitTest::SetUp();
        // The function-local static registers the fonts once per process, however many tests run.
        // The result is kept, so a failed registration fails every test of the class and not just
        // the first.
        static const bool fonts = register_embedded_fonts().has_value();
        ASSERT_TRUE(fonts);
        ASSERT_TRUE(theme::install(embedded()));
        theme::set_appearance(Appearance::Light);
        install_asset_images(fixture_.engine());
        // The 640 px width leaves room for the 600 px column at x = 16, which ends at 616. The QML
        // errors go into the failure message, as a load failure would otherwise give no reason.
        ASSERT_TRUE(fixture_.load_source(kGallery, {}, {640, 720})) << fixture_.errors().toStdString();
    }

    // Finds an item by its object name, one set in the gallery or one a widget gives to an inner
    // part. A miss is recorded with the name and returns null, since EXPECT does not end the test.
    QQuickItem* item(const char* name) {
        QQuickItem* found = fixture_.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The first Text below `parent`, depth first.
    static QObject* text_below(QObject* parent) {
        // findChildren searches recursively. The type is matched by class name because QQuickText
        // is not in Qt's public headers; inherits also accepts types derived from it.
        for (QObject* child : parent->findChildren<QObject*>()) {
            if (child->inherits("QQuickText")) return child;
        }
        return nullptr;
    }
    // Reads a colour through the property system, so it works for Text and Rectangle alike. A
    // property that does not exist gives an invalid QColor, not an error.
    static QColor color_of(QObject* object, const char* property = "color") {
        return object->property(property).value<QColor>();
    }
    // The palette depends on the mode at the moment of the call, so fetch it after set_appearance
    // and not before.
    static const tokens::TokenColors& palette() { return tokens::Tokens::colors(); }

    test_support::QmlFixture fixture_;
};

// Text items default to AutoText, which would turn a string such as "<b>x</b>" into bold type. The
// test walks all Text items of the gallery, including those inside widgets, so a widget that
// forgets to set the format is caught.
TEST_F(WidgetsQmlTest, NoWidgetDrawsMarkup) {
    int texts = 0;
    for (QObject* child : fixture_.root()->findChildren<QObject*>()) {
        if (!child->inherits("QQuickText")) continue;
        ++texts;
        // 0 is Qt::PlainText. The failing item's text is printed because most of these items have
        // no name of their own.
        EXPECT_EQ(child->property("textFormat").toInt(), 0)
            << child->property("text").toString().toStdString();
    }
    // Guards against a loop that passes because it found no Text items.
    EXPECT_GT(texts, 20);
    EXPECT_EQ(item("home-status")->property("text").toString(), "Não foi possível carregar <b>x</b>");
    // The name has no space, so its first two characters, "<b", are taken and upper-cased. The tag
    // is treated as ordinary letters.
    EXPECT_EQ(text_below(item("initials-markup"))->property("text").toString(), "<B");
}

// Sizes are written in rem, 16 px here. Factors such as 1.125 and 2.25 are exact in binary, so
// EXPECT_EQ is enough for them; the lockup fractions are not and use EXPECT_DOUBLE_EQ.
TEST_F(WidgetsQmlTest, SizesAndTextsFollowTheirRules) {
    const qreal rem = 16;
    // One digit leaves the badge as wide as it is high, 18 px, and an empty badge keeps that
    // minimum width. Only longer text such as "999" widens it.
    EXPECT_EQ(item("count")->height(), 1.125 * rem);
    EXPECT_EQ(item("count")->width(), 1.125 * rem);
    EXPECT_EQ(item("count-small")->height(), 1 * rem);
    EXPECT_EQ(item("count-small")->width(), 1 * rem);
    EXPECT_EQ(item("count-empty")->width(), 1.125 * rem);
    EXPECT_GT(item("count-wide")->width(), 1.125 * rem);
    EXPECT_EQ(item("unread")->width(), 0.5 * rem);
    EXPECT_EQ(item("live")->height(), 1.125 * rem);
    // The upper case is in the text property itself, not merely in the font's capitalisation, so
    // the comparison sees "AO VIVO".
    EXPECT_EQ(text_below(item("live"))->property("text").toString(), "AO VIVO");
    EXPECT_EQ(item("section")->property("text").toString(), "CANAIS DE VOZ");
    EXPECT_EQ(item("caption-13")->property("font").value<QFont>().pixelSize(), 13);

    EXPECT_EQ(item("initials")->width(), 2.25 * rem);
    EXPECT_EQ(text_below(item("initials"))->property("text").toString(), "MC");
    // The caption and hint items exist even when their text is not given; they are hidden, not
    // left out. That is why findChild is expected to find them in both variants.
    EXPECT_FALSE(item("page-header-bare")->findChild<QQuickItem*>("page-header-caption")->isVisible());
    EXPECT_TRUE(item("page-header")->findChild<QQuickItem*>("page-header-caption")->isVisible());
    EXPECT_FALSE(item("stat")->findChild<QQuickItem*>("stat-card-hint")->isVisible());
    EXPECT_TRUE(item("stat-hint")->findChild<QQuickItem*>("stat-card-hint")->isVisible());
    EXPECT_GE(item("stat")->width(), 10 * rem);

    // Lockup at 1 rem: the eyes 1 rem square, 260/1400 rem away from a 2092/1400 by 758/1400 rem wordmark.
    EXPECT_EQ(item("lockup")->width(), rem);
    // In pixels the gap is about 2.97, the wordmark about 23.91 wide and 8.66 high.
    EXPECT_DOUBLE_EQ(item("lockup-row")->property("spacing").toReal(), 260.0 / 1400 * rem);
    EXPECT_DOUBLE_EQ(item("lockup-wordmark")->width(), 2092.0 / 1400 * rem);
    EXPECT_DOUBLE_EQ(item("lockup-wordmark")->height(), 758.0 / 1400 * rem);
    EXPECT_EQ(item("lockup-large")->width(), 4 * rem);

    // The trailing elements sit at the right end, with or without a subtitle; a long one is cut.
    for (const char* name : {"center-trailing", "center-long-trailing"}) {
        QQuickItem* trailing = item(name);
        // Maps the item's right edge into root coordinates. The column starts at 16 and the header
        // is 600 wide, so it ends at 616; an inset of 1 rem puts the edge at 600.
        EXPECT_DOUBLE_EQ(trailing->mapToItem(fixture_.root(), {trailing->width(), 0}).x(), 16 + 600 - rem)
            << name;
    }
    QObject* subtitle = item("center-long")->findChild<QObject*>("center-header-subtitle");
    EXPECT_TRUE(subtitle->property("truncated").toBool());
    // The long subtitle must not wrap and make the bar taller: it stays at 48 px.
    EXPECT_EQ(item("center-long")->height(), 3 * rem);
}

// Switches the appearance on the scene already loaded, so the colours must follow through bindings
// and not just be right at creation.
TEST_F(WidgetsQmlTest, ColoursComeFromThePaletteInBothModes) {
    // Unset gives an empty string, and then no files are written. The folder must already exist,
    // because QImage::save does not create it.
    const QString folder = qEnvironmentVariable("TAVIX_KIT_SCREENSHOTS");
    for (const auto& [appearance, name] : {std::pair{Appearance::Light, "widgets-light.png"},
                                           std::pair{Appearance::Dark, "widgets-dark.png"}}) {
        theme::set_appearance(appearance);
        const QImage image = fixture_.grab();
        ASSERT_FALSE(image.isNull());
        const auto& colors = palette();
        EXPECT_EQ(color_of(item("live")), colors.live_soft) << name;
        // The stage variant uses the stage roles of the current palette even though stage mode is
        // off here.
        EXPECT_EQ(color_of(item("live-stage")), colors.stage_live_soft) << name;
        EXPECT_EQ(color_of(text_below(item("live-stage"))), colors.stage_live) << name;
        EXPECT_EQ(color_of(item("count-small")), colors.live) << name;
        EXPECT_EQ(color_of(item("count-wide")), colors.destructive) << name;
        EXPECT_EQ(color_of(item("initials-branded")), colors.brand_soft) << name;
        // The pair index comes from the name alone, so it is the same in both modes; only the
        // colours behind it change.
        const auto pair = initials::avatar_pair(u"maria clara");
        EXPECT_EQ(color_of(item("initials")), colors.avatars[pair].background) << name;
        EXPECT_EQ(color_of(text_below(item("initials"))), colors.avatars[pair].foreground) << name;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(name))));
        }
    }
}

}  // namespace
}  // namespace ui_kit
