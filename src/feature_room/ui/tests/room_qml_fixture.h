/*
 * Drives single room QML files in a dark-themed window over the state RoomTest sets up. SetUp
 * installs theme, tokens and images before any QML loads, and a test then calls load, because find
 * and click search from the root that load creates. TearDown ends the room first and clears the
 * tokens and theme last.
 */
#pragma once

#include <QQuickItem>
#include <QTest>
#include <cstdlib>

#include "feature_room/tests/stage_fixture.h"
#include "framework/globals.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace feature_room::testing {

class DarkAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return true; }
};

// "RoomBar" gives the RoomBar.qml built into the resources under Tavix/Room/qml.
inline QUrl room_url(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Room/qml/%1.qml").arg(QString::fromLatin1(file)));
}

// The kit, its tokens and the asset images installed for drawing.
class RoomQmlTest : public RoomTest {
protected:
    void SetUp() override {
        ui_kit::KitTheme::init(std::make_unique<DarkAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        ui_kit::install_asset_images(qml.engine());
    }
    void TearDown() override {
        RoomTest::TearDown();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }
    void load(const char* file, QVariantMap properties, QSize size = {1000, 700}) {
        // A failed load ends only this method; the calling test runs on.
        ASSERT_TRUE(qml.load_url(room_url(file), properties, size)) << qml.errors().toStdString();
        qml.polish();
        qml.settle();
    }
    // A look at the drawing: TAVIX_ROOM_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        // Unset, the variable makes this a no-op, so ordinary runs grab and write nothing.
        if (const char* folder = std::getenv("TAVIX_ROOM_SCREENSHOTS")) {
            qml.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
        }
    }
    QQuickItem* find(const QString& id) { return test_support::find_item(qml.root(), id); }
    // Clicks the item's centre.
    void click(const QString& id) {
        auto* item = find(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        // An item 40 by 20 with its corner at (100, 50) is clicked at (120, 60). The window gets
        // the press, so an item lying on top would take it.
        const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
        qml.polish();
        qml.settle();
    }

    test_support::QmlFixture qml;
};

}  // namespace feature_room::testing
