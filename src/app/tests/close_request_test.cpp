#include <gtest/gtest.h>
#include <signal.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/close_request.h"
#include "app/quit_on_signal.h"
#include "platform/instance.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

using namespace std::chrono_literals;

class HideRecorder final : public platform::tray::WindowOperations {
public:
    void show_main_window() override {}
    void hide_main_window() override { ++hidden; }
    int hidden = 0;
};

// The quit's first steps run within the ask, before the event loop has a turn: the last added (what was
// made last, the window's) first, each once, none whose context is gone.
TEST(QuitAskTest, TheStepsRunWithinTheAskLastAddedFirstAndOnce) {
    std::vector<std::string> ran;
    QObject made_first;
    QObject made_last;
    auto gone = std::make_unique<QObject>();
    when_quit_is_asked(&made_first, [&] { ran.emplace_back("made first"); });
    when_quit_is_asked(gone.get(), [&] { ran.emplace_back("gone"); });
    when_quit_is_asked(&made_last, [&] { ran.emplace_back("made last"); });
    gone.reset();
    quit_application();
    EXPECT_EQ(ran, (std::vector<std::string>{"made last", "made first"}));
    quit_application();
    EXPECT_EQ(ran.size(), 2u) << "a step ran again";
}

// A close that ends the program is a quit asked; one that only hides the window to the tray is not.
TEST(QuitAskTest, TheMainWindowsCloseAsksTheQuitOnlyWhenItEndsTheProgram) {
    const struct {
        const char* what;
        bool tray;
        bool close_to_tray;
        bool asks;
    } cases[] = {
        {"no tray", false, true, true},
        {"a tray, closing to it", true, true, false},
        {"a tray, not closing to it", true, false, true},
    };
    for (const auto& c : cases) {
        int asked = 0;
        QObject context;
        when_quit_is_asked(&context, [&] { ++asked; });
        auto operations = std::make_shared<HideRecorder>();
        QObject window;
        CloseRequest request(
            c.tray, [&c]() -> std::optional<bool> { return c.close_to_tray; }, operations, &window);
        QCloseEvent close;
        request.eventFilter(&window, &close);
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.what;
        EXPECT_EQ(operations->hidden, c.asks ? 0 : 1) << c.what;
        // What the close did not ask is left for the next ask.
        quit_application();
    }
}

// A signal is the quit's ask the moment it arrives, whatever the main thread is doing: here it waits, and
// has no turn of its event loop until the quit is seen as asked.
TEST(QuitAskTest, AQuitSignalIsTheAskTheMomentItArrives) {
    if (quit_was_asked()) GTEST_SKIP() << "a quit was asked earlier in this process; run this test alone";
    QObject parent;
    quit_on_signals(&parent);
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    bool asked = false;
    for (int i = 0; i < 30'000 && !asked; ++i) {
        asked = quit_was_asked();
        if (!asked) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(asked) << "the quit counted only once the main thread got to it";
}

// From the ask on, before the event loop has a turn, the instance's socket is gone: a later launch becomes
// the primary itself at once rather than waiting on this one's quit.
TEST(QuitAskTest, FromTheAskALaterLaunchBecomesThePrimaryItself) {
    using namespace platform::instance;
    test_support::TempDir folder;
    const auto config = folder / "config";
    const InstanceOptions options{.socket_folder = folder.path(), .answer_wait = 2s};
    auto first = ensure_single_instance(config, {}, options);
    ASSERT_TRUE(first && std::holds_alternative<Primary>(*first));
    stop_listening_at_the_quit(QCoreApplication::instance(), std::get<Primary>(*first).listener);

    quit_application();
    // Nobody reads on this socket: a launch that found it would wait for an answer, and give up.
    auto later = ensure_single_instance(config, {{"tavix://home"}}, options);
    ASSERT_TRUE(later) << later.error().display();
    EXPECT_TRUE(std::holds_alternative<Primary>(*later));
}

}  // namespace
}  // namespace app
