// The browser the real program starts for a link, under a private X server: an xdg-open of the test's own,
// first on PATH, records what it was given. Run under tools/test-env/with-keyring: the keyring is empty, so
// the program starts signed out and Home offers the sign-in.
#include <gtest/gtest.h>

#include <QColor>
#include <QPoint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "program.h"
#include "screens.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kIssuer = "http://127.0.0.1:9";

// Each open descriptor of process `pid` and what it is.
std::map<int, std::string> descriptors_of(qint64 pid) {
    std::map<int, std::string> open;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code gone;
        const auto target = fs::read_symlink(entry.path(), gone);
        if (!gone) open[std::stoi(entry.path().filename().string())] = target.string();
    }
    return open;
}

// What the fake xdg-open recorded: its process id, its arguments, and its descriptors as it got them.
struct Record {
    std::string pid;
    std::vector<std::string> arguments;
    std::map<int, std::string> descriptors;
};

// The fake's lines: its id, its argument count, each argument, then "<fd> <target>" for each descriptor.
Record read_record(const fs::path& path) {
    std::ifstream in(path);
    Record record;
    std::string count;
    std::getline(in, record.pid);
    std::getline(in, count);
    for (int i = 0; i < std::stoi(count); ++i) std::getline(in, record.arguments.emplace_back());
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            record.descriptors[std::stoi(line.substr(0, space))] = line.substr(space + 1);
    }
    return record;
}

// The fake lists its shell's descriptors from a pipeline's subshell, so that the listing's own output
// is none of them, and names the finished record last.
std::string fake_xdg_open(const fs::path& record) {
    const std::string part = "'" + record.string() + ".part'";
    return "#!/bin/sh\n"
           "{ printf '%s\\n' \"$$\" \"$#\" \"$@\"; for f in /proc/$$/fd/*; do printf '%s %s\\n' \"${f##*/}\" "
           "\"$(readlink \"$f\")\"; done; } | cat > " +
           part + "\nmv " + part + " '" + record.string() + "'\n";
}

// The browser started for the sign-in holds /dev/null on its standard streams and nothing else of the
// program's (so whoever reads the program's output sees it end with the program), gets the address as one
// argument, and is reaped once it ends.
TEST(BrowserTest, TheBrowserForTheSignInHoldsNothingOfTheProgramsAndIsReaped) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const test_support::TempDir bin;
    const fs::path record = bin / "record";
    test_support::write_text(bin / "xdg-open", fake_xdg_open(record));
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);

    QProcessEnvironment env;
    env.insert("PATH", QString::fromStdString(bin.path().string()) + ":" + qEnvironmentVariable("PATH"));
    env.insert("TAVIX_AUTH_ISSUER", QString::fromUtf8(kIssuer));
    env.insert("TAVIX_API_RESOURCE", QString::fromUtf8(kIssuer) + "/v1/storefront");
    Profile profile;
    Program program(profile, {}, display.environment(env));
    const auto shown = wait_for_wide_window(display.name(), program, 600);
    ASSERT_TRUE(shown) << program.standard_error();
    // The button: a run of its fill wider than any text draws, right of the rail and the column.
    std::optional<QPoint> at;
    ASSERT_TRUE(eventually([&] {
        at = sign_in_button(grab_screen(display.name()), shown->frame);
        return at.has_value();
    })) << "Home shows no sign-in button\n"
        << profile.log_text();

    ASSERT_TRUE(xdotool(display.name(),
                        {"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}));
    ASSERT_TRUE(eventually([&] { return fs::exists(record); })) << "no browser was started\n"
                                                                << profile.log_text();
    const auto program_holds = descriptors_of(program.pid());
    ASSERT_FALSE(program_holds.empty());

    const Record browser = read_record(record);
    ASSERT_EQ(browser.arguments.size(), 1u);
    EXPECT_TRUE(browser.arguments[0].starts_with(std::string(kIssuer) + "/")) << browser.arguments[0];
    EXPECT_NE(browser.arguments[0].find('&'), std::string::npos) << "not the whole address";
    for (const int standard : {0, 1, 2}) {
        const auto open = browser.descriptors.find(standard);
        EXPECT_EQ(open == browser.descriptors.end() ? "" : open->second, "/dev/null") << standard;
    }
    for (const auto& [number, target] : browser.descriptors) {
        if (number <= 2) continue;
        for (const auto& [mine, what] : program_holds)
            EXPECT_NE(target, what) << "the browser's " << number << " is the program's " << mine;
    }

    // Gone from the process table once it ended: a child left unreaped stays there as a zombie.
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + browser.pid); })) << browser.pid;

    ASSERT_TRUE(quit_from_window(display.name(), program, QuitBy::CtrlQ));
    EXPECT_EQ(program.wait_for_exit(10s), 0) << profile.log_text();
}

}  // namespace
}  // namespace process_tests
