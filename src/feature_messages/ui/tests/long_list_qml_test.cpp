// A channel of 10,000 messages: it opens at its newest row and can be walked through.
#include "core_guilds/example_data.h"
#include "page_fixture.h"

namespace feature_messages::ui::testing {
namespace {

TEST_F(PageTest, TenThousandMessagesOpenAtTheEndAndScroll) {
    load();
    open_loaded("geral", core_guilds::generate_sample_messages(10000));
    settle();
    QQuickItem* list = item("message-list");
    ASSERT_EQ(list->property("count").toInt(), 10000);
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_FALSE(item("jump-to-latest")->isVisible());
    screenshot("long-end.png");

    const auto show = [&](int index, int mode) {
        list->setProperty("pinned", false);  // as the person's own scrolling leaves it
        ASSERT_TRUE(
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, mode)));
        settle();
    };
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

}  // namespace
}  // namespace feature_messages::ui::testing
