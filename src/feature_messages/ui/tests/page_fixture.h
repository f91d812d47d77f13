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

    // Loads the page (or another component of the module given as QML) over the view. Unsettled, no
    // event or timer runs after the window is shown, as before its first frame.
    void load(QSize size = {1100, 720}, const char* qml = "import Tavix.Messages\nMessagesPage {}",
              bool settled = true) {
        ASSERT_TRUE(fixture_.load_source(QString::fromUtf8(qml),
                                         {{"view", QVariant::fromValue<QObject*>(view)},
                                          {"guilds", QVariant::fromValue<QObject*>(guilds)}},
                                         size, settled))
            << fixture_.errors().toStdString();
        if (settled) settle();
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
            click(button);
        }
        ASSERT_TRUE(framework::run_until_idle(1000));
    }
    // A real click at the centre of `target`, as the pointer gives it: it takes the focus a click takes.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
        QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, centre.toPoint());
        ASSERT_TRUE(framework::run_until_idle(1000));
    }
    // Whether the kit's focus ring is drawn round `within` or something inside it.
    static bool ring_shown(QQuickItem* within) {
        for (auto* ring : within->findChildren<QQuickItem*>()) {
            if (ring->property("radius").isValid() && ring->property("item").isValid() &&
                ring->property("item").value<QObject*>() != nullptr && ring->isVisible())
                return true;
        }
        return false;
    }
    // Rests the pointer over the row `id`, near its left edge.
    void hover(const QString& id) {
        QQuickItem* row = item(id);
        ASSERT_NE(row, nullptr);
        QTest::mouseMove(fixture_.window(), row->mapToScene({40, row->height() / 2}).toPoint());
        settle();
    }
    void settle() {
        ASSERT_TRUE(framework::run_until_idle(1000));
        fixture_.settle();
        // A few turns of the loop, no waiting: the list repeats its jump to the end a turn apart.
        for (int pass = 0; pass < 10; ++pass) {
            fixture_.polish();
            fixture_.settle();
        }
    }
    // Every row of the message list in view is as tall as what it shows plus its padding, the rows follow
    // one another without gaps, and a row's reaction chips sit right under its text and delivery line.
    void expect_rows_fit_content() {
        constexpr qreal kTolerance = 0.01;
        QQuickItem* list = item("message-list");
        ASSERT_NE(list, nullptr);
        auto* content = list->property("contentItem").value<QQuickItem*>();
        const qreal top = list->property("contentY").toReal();
        const qreal bottom = top + list->height();
        std::vector<QQuickItem*> entries;
        for (QQuickItem* child : content->childItems()) {
            if (!child->isVisible() || !child->property("messageId").isValid()) continue;
            if (child->y() + child->height() <= top || child->y() >= bottom) continue;
            entries.push_back(child);
        }
        ASSERT_FALSE(entries.empty());
        std::ranges::sort(entries, {}, [](QQuickItem* e) { return e->y(); });
        const auto shown = [](QQuickItem* within, const char* name) -> QQuickItem* {
            QQuickItem* found = find_below(within, QString::fromLatin1(name));
            return found != nullptr && found->isVisible() ? found : nullptr;
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QQuickItem* entry = entries[i];
            const QString id = entry->property("messageId").toString();
            SCOPED_TRACE(id.toStdString());
            QQuickItem* row = find_below(entry, id);
            ASSERT_NE(row, nullptr);
            QQuickItem* text = shown(row, "message-text");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->height(), text->implicitHeight());
            const bool grouped = entry->property("grouped").toBool();
            // The body's parts, one under the other.
            qreal body = text->height();
            for (const char* part : {"header", "quote", "sending", "failed"}) {
                if (QQuickItem* found = shown(row, part)) body += found->height();
            }
            const qreal under_text = text->mapToItem(row, {0, text->height()}).y() +
                                     (shown(row, "sending") ? shown(row, "sending")->height() : 0) +
                                     (shown(row, "failed") ? shown(row, "failed")->height() : 0);
            if (QQuickItem* reactions = shown(row, "reactions")) {
                qreal chips_top = 1e9;
                qreal chips_bottom = 0;
                for (QQuickItem* chip : reactions->childItems()) {
                    if (!chip->isVisible() || chip->height() == 0) continue;
                    chips_top = std::min(chips_top, chip->mapToItem(row, {0, 0}).y());
                    chips_bottom = std::max(chips_bottom, chip->mapToItem(row, {0, chip->height()}).y());
                }
                EXPECT_NEAR(chips_top, under_text + 4, kTolerance) << "the chips sit right under the text";
                body += 4 + chips_bottom - chips_top;
            }
            if (QQuickItem* link = shown(row, "thread-link")) body += 4 + link->height();
            EXPECT_NEAR(row->height(), std::max(grouped ? 0.0 : 38.0, body) + 8, kTolerance);
            // Above the row: the dividers, or the gap before a new group.
            qreal above = 0;
            for (const char* divider : {"day-separator", "stopped-here"}) {
                if (QQuickItem* found = shown(entry, divider)) above += found->height() + 16;
            }
            if (above == 0 && !grouped) above = 10;
            EXPECT_NEAR(entry->height(), above + row->height(), kTolerance);
            EXPECT_NEAR(row->mapToItem(entry, {0, 0}).y(), above, kTolerance);
            if (i + 1 < entries.size()) {
                EXPECT_NEAR(entries[i + 1]->y(), entry->y() + entry->height(), kTolerance);
            }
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
