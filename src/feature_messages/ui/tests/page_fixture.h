#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include "feature_messages/tests/view_fixture.h"
#include "framework/globals.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"

namespace feature_messages::ui::testing {

using core_guilds::Message;

// The conversation the drawing tests show: a root with a thread, a reply to it that mentions the
// person, was edited and has reactions, and one grouped follow-up.
inline std::vector<Message> fixture_rows() {
    Message root("m1", "ana", "09:58", "Bom dia! Quem vem hoje à noite?");
    Message first("r1", "bruno", "10:01", "Eu vou");
    Message second("r2", "bruno", "10:03", "Levo o violão");
    root.replies = {first, second};
    Message answer("m2", "bruno", "10:04", "@Maria Silva olha isso <b>não é negrito</b>");
    answer.reply_to = core_guilds::MessageId("m1");
    answer.edited = true;
    answer.mentions_me = true;
    answer.reactions = {{"+1", 2, true}, {"👍", 1, false}};
    Message follow("m3", "bruno", "10:05", "e trago pão de queijo\nsegunda linha");
    return {root, answer, follow};
}

// The snapshot of the view tests with members and a room of people for the header and the panel.
inline core_guilds::Snapshot fixture_snapshot() {
    core_guilds::Snapshot snapshot = feature_messages::testing::people_snapshot();
    snapshot.people.emplace_back("carla", "Carla Dias");
    core_guilds::Server& server = snapshot.servers.front();
    server = std::move(server).with_members({"me", "ana", "bruno", "carla", "ghost"});
    core_guilds::Room room("r-lounge", "Sala de estar");
    room.people = {{core_guilds::PersonId("ana"), true, true}, {core_guilds::PersonId("me"), true, false}};
    server.rooms = {room};
    return snapshot;
}

// A messages view over the fake source, its page loaded offscreen with the kit's theme and assets.
class PageTest : public feature_messages::testing::ViewTest {
protected:
    void SetUp() override {
        ui_kit::KitTheme::init(std::make_unique<ui_kit::testing::FakeSystemAppearance>(false));
        static const bool fonts = ui_kit::register_embedded_fonts().has_value();
        ASSERT_TRUE(fonts);
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{fixture_snapshot()}); });
        ui_kit::install_asset_images(fixture_.engine());
    }
    void TearDown() override {
        fixture_holder_.reset();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    // Loads the page (or another component of the module given as QML) over the view.
    void load(QSize size = {1100, 720}, const char* qml = "import Tavix.Messages\nMessagesPage {}") {
        ASSERT_TRUE(fixture_.load_source(QString::fromUtf8(qml),
                                         {{"view", QVariant::fromValue<QObject*>(view)},
                                          {"guilds", QVariant::fromValue<QObject*>(guilds)}},
                                         size))
            << fixture_.errors().toStdString();
        settle();
    }
    void open_fixture() { open_loaded("geral", fixture_rows()); }

    // Depth first through the item tree: list delegates are items of the list, not its QObject children.
    static QQuickItem* find_below(QQuickItem* from, const QString& name) {
        if (from == nullptr) return nullptr;
        if (from->objectName() == name) return from;
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = find_below(child, name)) return found;
        }
        return nullptr;
    }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = find_below(fixture_.root(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // `name` inside the row or panel `within`.
    QQuickItem* inside(const QString& within, const QString& name) const {
        QQuickItem* outer = item(within);
        QQuickItem* found = find_below(outer, name);
        EXPECT_NE(found, nullptr) << within.toStdString() << " / " << name.toStdString();
        return found;
    }
    static QString text_of(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    // Presses a button as a click would, visible or not (the row toolbar shows only under the pointer).
    // Anything else gets a real click at its centre.
    void press(QQuickItem* button) {
        ASSERT_NE(button, nullptr);
        if (button->metaObject()->indexOfSignal("clicked()") >= 0) {
            ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
        } else {
            const QPointF centre = button->mapToScene({button->width() / 2, button->height() / 2});
            QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, centre.toPoint());
        }
        ASSERT_TRUE(framework::run_until_idle(1000));
    }
    // The offscreen window does not always run the layouts' polish before a frame: run it by hand, from
    // the root down, until nothing asks for it any more.
    static void polish_below(QQuickItem* item) {
        item->ensurePolished();
        for (QQuickItem* child : item->childItems()) polish_below(child);
    }
    void settle() {
        ASSERT_TRUE(framework::run_until_idle(1000));
        fixture_.settle();
        // A few turns of the loop, no waiting: the list repeats its jump to the end a turn apart.
        for (int pass = 0; pass < 10; ++pass) {
            polish_below(fixture_.window()->contentItem());
            fixture_.settle();
        }
    }
    // Saves a frame when TAVIX_MESSAGES_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        settle();
        const QImage image = fixture_.grab();
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("TAVIX_MESSAGES_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromUtf8(name))));
        }
    }

    std::unique_ptr<test_support::QmlFixture> fixture_holder_ = std::make_unique<test_support::QmlFixture>();
    test_support::QmlFixture& fixture_ = *fixture_holder_;
};

}  // namespace feature_messages::ui::testing
