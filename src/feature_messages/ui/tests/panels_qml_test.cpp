// The thread and members panels beside the conversation, wide and narrow, in both languages.
#include "page_fixture.h"

namespace feature_messages::ui::testing {
namespace {

TEST_F(PageTest, ThreadPanelShowsRootRepliesAndFooter) {
    open_fixture();
    load();
    press(inside("m1", "thread-link"));
    settle();
    for (const char* id : {"thread", "follow", "close-side", "thread-scroll", "also-in-channel",
                           "thread-composer", "thread-send"}) {
        EXPECT_TRUE(item(QString::fromLatin1(id))) << id;
    }
    EXPECT_EQ(item("thread")->width(), 340);
    EXPECT_EQ(text_of(item("follow")), "Following");
    EXPECT_TRUE(item("follow")->property("selected").toBool());
    EXPECT_EQ(text_of(item("also-in-channel")), "Also send in #geral");
    // Root, then the replies; the second reply by the same author is grouped; no thread link in here.
    QQuickItem* panel = item("thread");
    EXPECT_FALSE(find_below(find_below(panel, "m1"), "thread-link"));
    EXPECT_TRUE(find_below(find_below(panel, "r1"), "header")->isVisible());
    EXPECT_FALSE(find_below(find_below(panel, "r2"), "header")->isVisible());
    EXPECT_TRUE(item("thread-composer")->hasActiveFocus());

    press(item("follow"));
    EXPECT_FALSE(view->following());
    settle();
    EXPECT_EQ(text_of(item("follow")), "Follow");
    QMetaObject::invokeMethod(item("also-in-channel"), "toggle");
    QMetaObject::invokeMethod(item("also-in-channel"), "toggled");
    settle();
    EXPECT_TRUE(view->also_in_channel());
}

// Mended: "open thread" on a row of the panel keeps this thread open; it used to ask for the row's own
// thread, which is no top-level row, and the panel vanished.
TEST_F(PageTest, OpenThreadInsideThePanelKeepsTheThread) {
    open_fixture();
    load();
    act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
    settle();
    QQuickItem* reply = find_below(item("thread"), "r2");
    ASSERT_NE(reply, nullptr);
    QTest::mouseMove(fixture_.window(), reply->mapToScene({40, reply->height() / 2}).toPoint());
    settle();
    press(find_below(reply, "open-thread"));
    settle();
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::Thread);
    EXPECT_EQ(view->side_panel().root, core_guilds::MessageId("m1"));
    EXPECT_TRUE(item("thread"));
}

TEST_F(PageTest, MembersPanelListsRoomsThenMembers) {
    open_fixture();
    load();
    press(item("open-members"));
    settle();
    EXPECT_TRUE(item("members"));
    EXPECT_TRUE(item("open-members")->property("selected").toBool());
    QQuickItem* panel = item("members");
    // Ana is live in the room, the person is in it too (as "You"), the rest are members.
    EXPECT_TRUE(find_below(find_below(panel, "members-ana"), "live")->isVisible());
    QQuickItem* me = find_below(panel, "members-me");
    EXPECT_EQ(text_of(find_below(me, "member-label")), "You");
    EXPECT_EQ(text_of(find_below(me, "member-room")), "Sala de estar");
    EXPECT_EQ(text_of(find_below(find_below(panel, "members-ghost"), "member-label")), "Someone");
    EXPECT_LT(me->mapToScene({0, 0}).y(), find_below(panel, "members-bruno")->mapToScene({0, 0}).y());
    press(item("close-side"));
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
}

// A switch of language redraws the page in place.
TEST_F(PageTest, ScreenshotsWithEachPanelInBothLanguages) {
    open_fixture();
    load();
    for (const auto& [language, tag] : {std::pair{ui_kit::i18n::Language::EnUs, std::string("en-US")},
                                        std::pair{ui_kit::i18n::Language::PtBr, std::string("pt-BR")}}) {
        act([&] {
            ui_kit::i18n::translations().set_language(language);
            view->refresh_placeholders();
        });
        act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
        screenshot(("thread-" + tag + ".png").c_str());
        act([&] { view->toggle_members(); });
        screenshot(("members-" + tag + ".png").c_str());
        act([&] { view->set_narrow(true); });
        screenshot(("members-narrow-" + tag + ".png").c_str());
        act([&] { view->set_narrow(false); });
        act([&] { view->close_side_panel(); });
    }
    EXPECT_EQ(item("open-members")->property("tooltip").toString(), "Membros de Praça");
    EXPECT_EQ(item("composer")->property("placeholderText").toString(), "Escreva em #geral");
}

}  // namespace
}  // namespace feature_messages::ui::testing
