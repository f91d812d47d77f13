#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/close_request.h"

namespace app {
namespace {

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

}  // namespace
}  // namespace app
