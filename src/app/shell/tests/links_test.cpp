/*
 * Checks how text links choose a page and what the Shell does when another launch hands it a list
 * of links. A table fixes which links page_of_link accepts. The fixture then keeps the sending end
 * of a channel whose receiving end goes into the Shell's start values, so each send() plays the
 * part of a later launch. Counting window operations show how often the window was asked to come
 * forward, and settle() must run before the effects of a send are checked.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

class CountingWindowOperations final : public platform::tray::WindowOperations {
public:
    void show_main_window() override { ++shown; }
    void hide_main_window() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

TEST(LinksTest, OnlyAppLinksToKnownPagesOpenAPage) {
    struct Case {
        const char* link;
        std::optional<CenterView> page;
    };
    const Case cases[] = {
        {"tavix://", CenterView::Home},
        {"tavix://home", CenterView::Home},
        {"tavix://home/x", CenterView::Home},
        {"tavix://?q", CenterView::Home},
        {"tavix://messages?x=1", CenterView::Messages},
        {"tavix://settings#a", CenterView::Settings},
        {"tavix://settings/more", CenterView::Settings},
        {"tavix://performance", CenterView::Performance},
        {"TAVIX://home", std::nullopt},
        {"tavix://Settings", std::nullopt},
        {"tavix:/home", std::nullopt},
        {"https://x", std::nullopt},
        {"tavix://unknown", std::nullopt},
        {"tavix://homes", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Shell::page_of_link(c.link), c.page) << c.link;
}

class LaunchLinksTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto [sender, receiver] = framework::UnboundedChannel<platform::instance::LaunchLinks>::create();
        links = sender;
        auto s = start();
        s.launch_links = std::move(receiver);
        make_shell(1200, std::move(s), false);
        // The counter is in place before listening starts, so the first list already reaches it.
        shell->set_window_operations(operations);
        shell->listen_to_launch_links();
        settle();
    }
    framework::Sender<platform::instance::LaunchLinks> links;
    std::shared_ptr<CountingWindowOperations> operations = std::make_shared<CountingWindowOperations>();
};

TEST_F(LaunchLinksTest, EachListBringsTheWindowForwardAndTheLastGoodLinkDecides) {
    platform::log::Capture log;
    // Two of the three are refused, and each refusal is logged. The last link is a refused one, so
    // Settings, from the middle, must stay the choice. The whole list shows the window once, not
    // once per link.
    links.send({"https://x", "tavix://settings", "TAVIX://home"});
    settle();
    EXPECT_EQ(operations->shown, 1);
    EXPECT_EQ(shell->center(), CenterView::Settings);
    const auto ignored = log.with_message("ignored a link this app does not open");
    ASSERT_EQ(ignored.size(), 2u);
    EXPECT_TRUE(log.has(platform::log::Level::Info, "tavix::shell", "activated by another launch or a link"));

    // Two lists are queued before the loop turns. Each counts as its own launch, so the total goes
    // from 1 to 3.
    links.send({});
    links.send({"tavix://home/x"});
    settle();
    EXPECT_EQ(operations->shown, 3) << "an empty list from a later launch still shows the window";
    EXPECT_EQ(shell->center(), CenterView::Home);
}

}  // namespace
}  // namespace app::shell::testing
