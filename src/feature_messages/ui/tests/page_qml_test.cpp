// The page and the message row, drawn from a loaded view.
#include <QFont>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "page_fixture.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/tests/at_scale.h"

namespace feature_messages::ui::testing {
namespace {

TEST_F(PageTest, PageShowsHeaderListAndComposer) {
    open_fixture();
    load();
    for (const char* id : {"messages", "conversation", "open-members", "open-search", "message-list",
                           "composer", "send", "member-faces", "m1", "m2", "m3"}) {
        EXPECT_TRUE(item(QString::fromLatin1(id))) << id;
    }
    EXPECT_FALSE(item("open-navigation")->isVisible());
    EXPECT_EQ(text_of(fixture_.root()->findChild<QQuickItem*>("center-header-title")), "geral");
    EXPECT_EQ(text_of(fixture_.root()->findChild<QQuickItem*>("center-header-subtitle")), "Conversa livre");
    EXPECT_EQ(item("open-members")->property("tooltip").toString(), "Members of Praça");
    EXPECT_FALSE(item("state-box")->isVisible());
    EXPECT_TRUE(item("member-faces")->isVisible());
    EXPECT_TRUE(item("message-list")->property("atYEnd").toBool());
}

TEST_F(PageTest, RowDrawsQuoteMentionEditMarkReactionsAndThreadLink) {
    open_fixture();
    load();
    // The reply: its quote, its text as escaped rich text, its chips.
    EXPECT_EQ(text_of(inside("m2", "quote-name")), "Ana");
    EXPECT_EQ(text_of(inside("m2", "quote-text")), "Bom dia! Quem vem hoje à noite?");
    QQuickItem* text = inside("m2", "message-text");
    EXPECT_EQ(text->property("textFormat").toInt(), 1);  // rich text
    const QString html = text_of(text);
    EXPECT_TRUE(html.contains("&lt;b&gt;não é negrito&lt;/b&gt;"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_TRUE(html.contains("(edited)"));
    EXPECT_TRUE(inside("m2", "mention-bar")->isVisible());
    QQuickItem* plus = inside("m2", "reaction-+1");
    EXPECT_TRUE(plus->property("checked").toBool());
    EXPECT_EQ(text_of(plus->findChild<QQuickItem*>("reaction-count")), "2");
    EXPECT_EQ(plus->findChild<QQuickItem*>("reaction-key")->property("font").value<QFont>().weight(), 600);
    EXPECT_EQ(inside("m2", "reaction-👍")
                  ->findChild<QQuickItem*>("reaction-key")
                  ->property("font")
                  .value<QFont>()
                  .weight(),
              400);
    EXPECT_TRUE(inside("m2", "add-reaction")->isVisible());
    EXPECT_FALSE(find_below(item("m2"), "thread-link"));

    // The root: separator above, thread link with its count and last reply.
    EXPECT_TRUE(inside("m1", "thread-link")->isVisible());
    EXPECT_EQ(text_of(inside("m1", "thread-replies")), "2 replies");
    // The name and what follows it apart: the name is cut where the link has no room, the time never.
    EXPECT_EQ(text_of(inside("m1", "thread-last")), "last from Bruno");
    EXPECT_EQ(text_of(inside("m1", "thread-last-tail")), " at 10:03");
    EXPECT_FALSE(find_below(item("m1"), "reactions"));
    EXPECT_EQ(inside("m1", "message-text")->property("textFormat").toInt(), 0);  // plain

    // The follow-up by the same author is grouped: no header, no avatar, the text at the same x.
    EXPECT_FALSE(inside("m3", "header")->isVisible());
    EXPECT_FALSE(inside("m3", "avatar")->isVisible());
    QQuickItem* grouped_text = inside("m3", "message-text");
    EXPECT_EQ(grouped_text->mapToScene({0, 0}).x(), text->mapToScene({0, 0}).x());
    EXPECT_EQ(text_of(grouped_text), "e trago pão de queijo\nsegunda linha");
    screenshot("row-fixture.png");
}

// Line heights are a multiple of the font size: 1.6 × 15 px sets a message's lines 24 px apart, plain
// or with highlights, as the drawn lines show.
TEST_F(PageTest, AMessagesLinesAre24PxApartAt15Px) {
    Message plain("p", "ana", "10:00", "mmm\nmmm\nmmm");
    Message marked("h", "bruno", "10:01", "mmm\nmmm\nmmm\nmmm");
    marked.edited = true;  // drawn as rich text
    open_loaded("geral", {plain, marked});
    load();
    const QImage frame = fixture_.grab();
    for (const char* id : {"p", "h"}) {
        SCOPED_TRACE(id);
        QQuickItem* text = inside(QString::fromLatin1(id), "message-text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 15);
        // The tops of the drawn lines: rows with ink after rows without.
        const QRect drawn =
            QRectF(text->mapToScene({0, 0}), QSizeF(text->width(), text->height())).toAlignedRect();
        const QRgb background = frame.pixel(drawn.right() - 1, drawn.top());
        std::vector<int> tops;
        bool inked_before = false;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            bool inked = false;
            for (int x = drawn.left(); x < drawn.left() + 40 && !inked; ++x)
                inked = frame.pixel(x, y) != background;
            if (inked && !inked_before) tops.push_back(y);
            inked_before = inked;
        }
        ASSERT_GE(tops.size(), 3u);
        EXPECT_EQ(tops[1] - tops[0], 24);
        EXPECT_EQ(tops[2] - tops[1], 24);
    }
    EXPECT_EQ(inside("p", "message-text")->height(), 3 * 24.0);
}

// Every row's text lies on one line pitch, with or without a highlight: in one author's group, rows
// with a mention of the person and with the edit mark (drawn as rich text) between plain ones, each row's
// first line is drawn 32 px (its 24 px line and its padding) below the one above, in both languages and at
// the scale the process runs at (the scale-two case runs this again at 2). Each text starts with the
// same letters, whose ink is read from the frame.
TEST_F(PageTest, RowsWithAndWithoutHighlightsLieOnOneLinePitch) {
    std::vector<Message> rows;
    for (const auto& [id, text] :
         std::vector<std::pair<const char*, const char*>>{{"a", "mm antes"},
                                                          {"b", "mm oi @Maria Silva"},
                                                          {"c", "mm depois"},
                                                          {"d", "mm mudou"},
                                                          {"e", "mm fim"},
                                                          {"f", "mm @Maria Silva!"},
                                                          {"g", "mm tchau"}}) {
        rows.emplace_back(id, "bruno", "10:00", text);
    }
    rows[1].mentions_me = true;
    rows[3].edited = true;
    rows[5].mentions_me = true;
    open_loaded("geral", rows);
    load();
    for (const auto language : {ui_kit::i18n::Language::EnUs, ui_kit::i18n::Language::PtBr}) {
        SCOPED_TRACE(std::string(core_i18n::Language(language).tag()));
        act([&] { ui_kit::i18n::translations().set_language(language); });
        settle();
        const QImage frame = fixture_.grab();
        // The frame's pixels to the window's.
        const qreal scale = qreal(frame.width()) / fixture_.window()->width();
        EXPECT_EQ(scale, ui_kit::testing::process_scale());
        std::vector<qreal> tops;
        for (const Message& message : rows) {
            const QString id = QString::fromStdString(message.id.text());
            SCOPED_TRACE(message.id.text());
            QQuickItem* row = item(id);
            QQuickItem* text = inside(id, "message-text");
            ASSERT_TRUE(row != nullptr && text != nullptr);
            EXPECT_EQ(text->property("textFormat").toInt(), message.mentions_me || message.edited ? 1 : 0);
            // The first letter's columns, from the row's top to its foot, in the frame's pixels.
            const QPointF origin = text->mapToScene({0, 0});
            const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            const int left = qCeil(origin.x() * scale);
            const int right = qFloor((origin.x() + 8) * scale);
            const QRgb background =
                frame.pixel(qFloor((box.right() - 4) * scale), qCeil((box.top() + 4) * scale));
            std::optional<int> top;
            for (int y = qCeil(box.top() * scale); y < qFloor(box.bottom() * scale) && !top; ++y) {
                for (int x = left; x < right && !top; ++x) {
                    if (frame.pixel(x, y) != background) top = y;
                }
            }
            ASSERT_TRUE(top) << "no ink";
            tops.push_back(*top / scale);
        }
        // The first row starts the group with its name; the rest follow it.
        for (std::size_t i = 2; i < tops.size(); ++i) {
            EXPECT_EQ(tops[i] - tops[i - 1], 32.0) << rows[i - 1].id.text() << " to " << rows[i].id.text();
        }
        for (const Message& message : rows) {
            EXPECT_EQ(inside(QString::fromStdString(message.id.text()), "message-text")->height(), 24.0)
                << message.id.text();
        }
    }
    screenshot("row-pitch.png");
}

TEST(RowPitch, HoldsAtScaleTwo) {
    ui_kit::testing::expect_passes_at_scale(2, "PageTest.RowsWithAndWithoutHighlightsLieOnOneLinePitch", 1);
}

TEST_F(PageTest, RowButtonsCallTheView) {
    open_fixture();
    load();
    hover("m1");
    press(inside("m2", "reaction-+1"));
    EXPECT_EQ(source->reacts.size(), 0u);  // held until the call completes
    calls->complete_all();
    ASSERT_EQ(source->reacts.size(), 1u);
    EXPECT_EQ(source->reacts[0], (std::pair<std::string, bool>{"m2/+1", false}));
    press(inside("m1", "reply"));
    EXPECT_EQ(view->reply_target(), core_guilds::MessageId("m1"));
    settle();
    EXPECT_TRUE(item("replying-to")->isVisible());
    EXPECT_EQ(text_of(item("replying-to-text")), "Replying to Ana");
    press(item("cancel-reply"));
    EXPECT_FALSE(view->reply_target());
    press(inside("m1", "open-thread"));
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::Thread);
}

// A count the source clamped to 32 bits shows as it is, not as a negative int.
TEST_F(PageTest, AReactionCountPastTheLargestIntShowsWhole) {
    auto rows = fixture_rows();
    rows[1].reactions = {{"+1", std::numeric_limits<std::uint32_t>::max(), false},
                         {"ok", 2'147'483'648U, true}};
    open_loaded("geral", rows);
    load();
    EXPECT_EQ(text_of(inside("m2", "reaction-+1")->findChild<QQuickItem*>("reaction-count")), "4294967295");
    EXPECT_EQ(text_of(inside("m2", "reaction-ok")->findChild<QQuickItem*>("reaction-count")), "2147483648");
}

TEST_F(PageTest, FailedAndSendingRowsShowTheirState) {
    open_fixture();
    load();
    source->fail_sends = true;
    act([&] { view->submit(QStringLiteral("primeira")); });
    settle();
    EXPECT_TRUE(inside("local-1", "sending")->isVisible());
    hover("local-1");
    EXPECT_FALSE(find_below(item("local-1"), "toolbar"));
    EXPECT_EQ(text_of(inside("local-1", "time")), "now");
    calls->complete_all();
    settle();
    EXPECT_TRUE(inside("local-1", "failed")->isVisible());
    EXPECT_FALSE(find_below(item("local-1"), "toolbar"));
    press(inside("local-1", "retry"));
    EXPECT_EQ(source->sent.size(), 1u);
    calls->complete_all();
    EXPECT_EQ(source->sent.size(), 2u);
}

// A row makes its toolbar when first hovered, and its failed line only once it failed.
TEST_F(PageTest, RowControlsAreMadeWhenFirstNeeded) {
    open_fixture();
    load();
    for (const char* id : {"m1", "m2", "m3"}) {
        for (const char* part : {"toolbar", "react", "failed", "retry"}) {
            EXPECT_FALSE(find_below(item(id), part)) << id << " " << part;
        }
    }
    EXPECT_FALSE(find_below(item("m3"), "add-reaction"));
    EXPECT_FALSE(find_below(item("m3"), "thread-link"));
    hover("m2");
    EXPECT_TRUE(inside("m2", "toolbar")->isVisible());
    EXPECT_FALSE(find_below(item("m1"), "toolbar"));
    hover("m3");
    EXPECT_FALSE(inside("m2", "toolbar")->isVisible());
    EXPECT_TRUE(inside("m3", "toolbar")->isVisible());
    expect_rows_fit_content();
}

TEST_F(PageTest, ALanguageSwitchRelabelsTheRowsAlreadyDrawn) {
    open_fixture();
    load();
    const auto separator = [&] { return text_of(find_below(item("m1")->parentItem(), "separator-label")); };
    EXPECT_EQ(separator(), "Today");
    EXPECT_EQ(text_of(inside("m1", "thread-replies")), "2 replies");
    act([] { ui_kit::i18n::translations().set_language(ui_kit::i18n::Language::PtBr); });
    settle();
    EXPECT_EQ(separator(), "Hoje");
    EXPECT_EQ(text_of(inside("m1", "thread-replies")), "2 respostas");
    EXPECT_EQ(text_of(inside("m1", "thread-last")), "última de Bruno");
    EXPECT_EQ(text_of(inside("m1", "thread-last-tail")), " às 10:03");
    EXPECT_TRUE(text_of(inside("m2", "message-text")).contains("(editada)"));
    screenshot("row-fixture-pt.png");
    expect_rows_fit_content();
}

// Emoji in a message and in a reaction chip are drawn from a colour font, not as empty boxes.
TEST_F(PageTest, EmojiShowInColour) {
    // 😂 is also in a common text font, as a flat outline, and the interface font has a black ❤ of its own:
    // the colour font comes first.
    Message party("e1", "ana", "11:00", "👍 🎉 😂");
    party.reactions = {{"😂", 2, false}, {"❤️", 1, false}};
    open_loaded("geral", {party});
    load();
    const QImage frame = fixture_.grab();
    // Everything else in the row is drawn in greys on a grey ground: colour comes from the emoji.
    const auto coloured_pixels = [&](QQuickItem* part) {
        const QRectF area = part->mapRectToScene({0, 0, part->width(), part->height()});
        int count = 0;
        for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y) {
            for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x) {
                if (frame.pixelColor(x, y).hsvSaturation() > 120) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(coloured_pixels(inside("e1", "message-text")), 40);
    for (const char* chip : {"reaction-😂", "reaction-❤️"}) {
        QQuickItem* key = inside("e1", QString::fromUtf8(chip))->findChild<QQuickItem*>("reaction-key");
        EXPECT_GT(coloured_pixels(key), 20) << chip;
    }
    screenshot("emoji.png");
}

// The react menu opened by the keys, the pointer away from the row, marks its first entry at once, in a
// fill that is not the menu's own, and the mark moves with Down; the toolbar it came from stays drawn.
TEST_F(PageTest, TheReactionMenuMarksTheEntryTheArrowsReach) {
    open_fixture();
    load();
    hover("m2");
    QQuickItem* react = inside("m2", "react");
    ASSERT_NE(react, nullptr);
    react->forceActiveFocus(Qt::TabFocusReason);
    QTest::mouseMove(fixture_.window(), {1, 1});
    settle();
    QTest::keyClick(fixture_.window(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(react->isVisible()) << "the toolbar went as the keys opened its menu";
    // The menu lies in the window's overlay, outside the page's items.
    std::vector<QQuickItem*> entries;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* from) {
        if (from->objectName().startsWith("quick-reaction-") && from->isVisible()) entries.push_back(from);
        for (QQuickItem* child : from->childItems()) collect(child);
    };
    collect(fixture_.window()->contentItem());
    ASSERT_GE(entries.size(), 3U) << "the menu did not open";
    std::ranges::sort(entries, {}, [](QQuickItem* e) { return e->mapToScene({0, 0}).y(); });
    // Left of each entry's text, inside its fill.
    const auto fill = [&](const QImage& frame, QQuickItem* entry) {
        return frame.pixelColor(entry->mapToScene({3, entry->height() / 2}).toPoint());
    };
    // The third entry stays behind the mark throughout: the menu's own fill.
    QImage frame = fixture_.grab();
    const QColor menu = fill(frame, entries[2]);
    const QColor mark = fill(frame, entries[0]);
    EXPECT_NE(mark, menu) << "the current entry is not marked";
    EXPECT_EQ(fill(frame, entries[1]), menu) << "the next entry is marked too";
    QTest::keyClick(fixture_.window(), Qt::Key_Down);
    settle();
    frame = fixture_.grab();
    EXPECT_EQ(fill(frame, entries[1]), mark) << "the mark did not follow Down";
    EXPECT_EQ(fill(frame, entries[0]), menu) << "the mark stayed behind";
    screenshot("reaction-menu-current.png");
    QTest::keyClick(fixture_.window(), Qt::Key_Escape);
    settle();
}

// A failed first load stays on the page, with its reload button, once a sent message gives it a row.
TEST_F(PageTest, AFailedLoadStaysOnThePageAfterASend) {
    load();
    source->pages["geral"] = std::unexpected(core_guilds::SourceError::unreachable("down"));
    act([&] { view->open_channel(core_guilds::ServerId("s1"), core_guilds::ChannelId("geral")); });
    calls->complete_all();
    settle();
    act([&] { view->submit(QStringLiteral("alguém aí?")); });
    settle();
    ASSERT_TRUE(item("local-1"));
    EXPECT_TRUE(item("local-1")->isVisible());
    EXPECT_TRUE(item("messages-status")->isVisible());
    EXPECT_EQ(text_of(item("messages-status")), "The messages could not be opened.");
    QQuickItem* reload = item("reload");
    ASSERT_TRUE(reload);
    EXPECT_TRUE(reload->isVisible());
    EXPECT_GT(reload->width(), 0);
    screenshot("failed-after-send.png");
}

TEST_F(PageTest, StateBoxFollowsTheFirstLoad) {
    load();
    EXPECT_TRUE(item("state-box")->isVisible());
    EXPECT_FALSE(item("empty-state")->isVisible());
    open_loaded("outro", {});
    settle();
    EXPECT_TRUE(item("empty-mascot")->isVisible());
    EXPECT_EQ(text_of(item("empty-hint")), "The first message of #outro can be yours.");

    source->pages["geral"] = std::unexpected(core_guilds::SourceError::unreachable("down"));
    act([&] { view->open_channel(core_guilds::ServerId("s1"), core_guilds::ChannelId("geral")); });
    calls->complete_all();
    settle();
    EXPECT_TRUE(item("messages-status")->isVisible());
    press(item("reload"));
    EXPECT_EQ(view->load_state(), LoadState::NotLoaded);
}

}  // namespace
}  // namespace feature_messages::ui::testing
