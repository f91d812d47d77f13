// A channel of 10,000 messages: it opens at its newest row and can be walked through.
#include <QTest>

#include "core_guilds/example_data.h"
#include "page_fixture.h"

namespace feature_messages::ui::testing {
namespace {

class LongListTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        load();
        auto rows = core_guilds::generate_sample_messages(10000);
        // A few rows with what makes a row taller: chips, a quote, a thread, a mention.
        rows[9998].reactions = {{"+1", 1, false}, {"👍", 3, true}};
        rows[9997].reply_to = core_guilds::MessageId("h9990");
        rows[9996].replies = {core_guilds::Message("t1", "ana", "10:00", "sim")};
        rows[9995].mentions_me = true;
        rows[10].reactions = {{"🎉", 2, false}};
        open_loaded("geral", std::move(rows));
        settle();
        list = item("message-list");
    }
    void show(int index, int mode) {
        list->setProperty("pinned", false);  // as the person's own scrolling leaves it
        ASSERT_TRUE(
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, mode)));
        settle();
    }
    QQuickItem* list = nullptr;
};

TEST_F(LongListTest, TenThousandMessagesOpenAtTheEndAndScroll) {
    ASSERT_EQ(list->property("count").toInt(), 10000);
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_FALSE(item("jump-to-latest")->isVisible());
    screenshot("long-end.png");

    show(5000, 1 /* ListView.Center */);
    EXPECT_FALSE(list->property("atYEnd").toBool());
    EXPECT_TRUE(item("jump-to-latest")->isVisible());
    EXPECT_TRUE(item("h5000"));
    screenshot("long-middle.png");
    show(0, 0 /* ListView.Beginning */);
    EXPECT_TRUE(item("h0"));
    screenshot("long-top.png");

    // Sending from far up brings the list down to the new row.
    act([&] { view->submit(QStringLiteral("nova")); });
    settle();
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_TRUE(item("local-1"));

    show(5000, 1);
    press(item("jump-to-latest"));
    settle();

    EXPECT_TRUE(list->property("atYEnd").toBool());
}

// "Jump to latest" brings the list to its end and hands the keys on to the composer (the button hides
// itself): ringed when a key pressed it, unringed after a click.
TEST_F(LongListTest, JumpToLatestHandsTheKeysToTheComposerRingedWhenAKeyPressedIt) {
    for (const bool by_keys : {true, false}) {
        SCOPED_TRACE(by_keys ? "by keys" : "clicked");
        show(5000, 1);
        QQuickItem* jump = item("jump-to-latest");
        ASSERT_TRUE(jump->isVisible());
        if (by_keys) {
            jump->forceActiveFocus(Qt::TabFocusReason);
            settle();
            QTest::keyClick(fixture_.window(), Qt::Key_Return);
        } else {
            click(jump);
        }
        settle();
        EXPECT_TRUE(list->property("atYEnd").toBool());
        EXPECT_TRUE(item("composer")->hasActiveFocus()) << "the keys are not in the composer";
        EXPECT_EQ(ring_shown(item("composer-frame")), by_keys);
    }
}

// A source in memory has the rows in the view before the page is made, and the page gets its size only
// from the layouts' pass before the first frame: that frame already stands at the newest row.
TEST_F(PageTest, APageMadeOverLoadedRowsStandsAtTheEndInItsFirstFrame) {
    open_loaded("geral", core_guilds::generate_sample_messages(10000));
    // As in the window: the page fills a place that a row layout sizes.
    load({1100, 720},
         "import QtQuick\nimport QtQuick.Layouts\nimport Tavix.Messages\n"
         "Item { id: root; required property var view; required property var guilds\n"
         "  RowLayout { anchors.fill: parent; spacing: 0\n"
         "    Item { Layout.fillWidth: true; Layout.fillHeight: true\n"
         "      MessagesPage { anchors.fill: parent; view: root.view; guilds: root.guilds } } } }",
         false);
    fixture_.polish();  // what the first frame runs, with no event or timer in between
    QQuickItem* list = item("message-list");
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->height(), 0);
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_TRUE(item("h9999"));
}

// Delegates are reused for other rows while scrolling: each takes the height of what it shows now.
TEST_F(LongListTest, RowsFitTheirContentAfterReuseHoverAndChanges) {
    expect_rows_fit_content();
    for (const int index : {9000, 10, 0, 5000, 9999}) {
        SCOPED_TRACE(index);
        show(index, 1);
        expect_rows_fit_content();
    }
    QTest::mouseMove(fixture_.window(), item("h9998")->mapToScene({40, 10}).toPoint());
    settle();
    expect_rows_fit_content();

    // The channel changes under the list: chips come and go, texts grow and shrink.
    auto page = view->rows();
    page[9998].reactions.clear();
    page[9999].text +=
        " e mais uma frase longa que ocupa outra linha inteira da conversa, com folga, até o fim";
    page[9997].reactions = {{"🎉", 1, false}, {"+1", 4, false}, {"❤️", 2, false}};
    page[9996].text = "curta";
    source->interval = std::chrono::seconds(10);
    source->pages["geral"] = page;
    act([&] { view->refresh(); });
    calls->complete_all();
    settle();
    EXPECT_FALSE(find_below(item("h9998"), "reactions"));
    expect_rows_fit_content();
}

}  // namespace
}  // namespace feature_messages::ui::testing
