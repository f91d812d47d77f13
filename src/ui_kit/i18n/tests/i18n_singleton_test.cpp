/*
 * Checks the I18n singleton from the QML side: small scenes bind their texts to it, and the tests
 * read back the text properties. Each test installs the translations before loading its scene,
 * since the bindings look up texts while the scene loads. Comparing two grabbed images also shows
 * that a language switch reaches the drawn pixels.
 */
#include "ui_kit/i18n/i18n_singleton.h"

#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <string>

#include "test_support/qml_fixture.h"
#include "ui_kit/i18n/translations.h"

// A statically linked QML module is found by the engine only when its plugin is imported into the
// executable.
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace ui_kit::i18n {
namespace {

constexpr auto kLabels = R"(
import QtQuick
import Tavix.I18n

Column {
    Text { objectName: "plain"; text: I18n.t("tray.quit", I18n.revision) }
    Text { objectName: "args"; text: I18n.tArgs("guilds.invite", { server: "Guilda" }, I18n.revision) }
    Text { objectName: "count"; text: I18n.tCount("guilds.news", 1000, {}, I18n.revision) }
    Text { objectName: "language"; text: I18n.language }
}
)";

// A name that isn't found gives a visible marker, so a failed lookup can't pass for an empty text.
std::string text_of(test_support::QmlFixture& fixture, const char* name) {
    QQuickItem* item = fixture.find(QString::fromLatin1(name));
    return item == nullptr ? "<missing>" : item->property("text").toString().toStdString();
}

TEST(I18nSingletonTest, BoundTextsShowTheNewLanguageInTheNextFrame) {
    install(Language::PtBr);
    test_support::QmlFixture fixture;
    ASSERT_TRUE(fixture.load_source(QString::fromLatin1(kLabels))) << fixture.errors().toStdString();
    EXPECT_EQ(text_of(fixture, "plain"), "Sair");
    EXPECT_EQ(text_of(fixture, "args"), "Convidar para Guilda");
    EXPECT_EQ(text_of(fixture, "count"), "1.000 novidades");
    EXPECT_EQ(text_of(fixture, "language"), "pt-BR");
    const QImage portuguese = fixture.grab();

    // Nothing in the scene is touched here: the bindings run again only because they read the
    // revision.
    translations().set_language(Language::EnUs);
    const QImage english = fixture.grab();
    EXPECT_EQ(text_of(fixture, "plain"), "Quit");
    EXPECT_EQ(text_of(fixture, "args"), "Invite to Guilda");
    EXPECT_EQ(text_of(fixture, "count"), "1,000 updates");
    EXPECT_EQ(text_of(fixture, "language"), "en-US");
    EXPECT_NE(portuguese, english);
}

// -3 becomes 0, 1.9 is cut to 1 and so takes the singular text, and 1e30 stops at the largest
// 64-bit value.
TEST(I18nSingletonTest, CountsFromScriptAreClampedToTheUnsignedRange) {
    install(Language::EnUs);
    test_support::QmlFixture fixture;
    ASSERT_TRUE(fixture.load_source(QStringLiteral(R"(
import QtQuick
import Tavix.I18n
Column {
    Text { objectName: "negative"; text: I18n.tCount("guilds.news", -3, {}, I18n.revision) }
    Text { objectName: "fraction"; text: I18n.tCount("guilds.news", 1.9, {}, I18n.revision) }
    Text { objectName: "huge"; text: I18n.tCount("guilds.news", 1e30, {}, I18n.revision) }
}
)"))) << fixture.errors().toStdString();
    EXPECT_EQ(text_of(fixture, "negative"), "0 updates");
    EXPECT_EQ(text_of(fixture, "fraction"), "1 update");
    EXPECT_EQ(text_of(fixture, "huge"), "18,446,744,073,709,551,615 updates");
}

}  // namespace
}  // namespace ui_kit::i18n
