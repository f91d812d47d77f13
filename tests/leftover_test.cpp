// A process test ended by its time limit (SIGKILL, which runs no destructor) leaves no process of its own.
#include <signal.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "program.h"
#include "skips.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

// Each running process's parent, read from /proc; a zombie has ended and is left out.
std::map<pid_t, pid_t> running_parents() {
    std::map<pid_t, pid_t> parents;
    std::error_code gone;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", gone)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read from its last ")".
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (state != 'Z' && state != 'X') parents[static_cast<pid_t>(std::stol(name))] = parent;
    }
    return parents;
}

// `root` and every process below it.
std::set<pid_t> tree_of(pid_t root) {
    const auto parents = running_parents();
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (tree.contains(parent) && tree.insert(pid).second) grew = true;
        }
    }
    return tree;
}

TEST(KilledProcessTestTest, LeavesNoProcessOfItsOwnRunning) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const test_support::TempDir folder;
    const auto started = folder / "started";
    QProcess test;
    end_with_the_test(test);
    // Its profile's folder in this test's, which goes with it.
    QProcessEnvironment env = Profile().environment();
    env.insert("TMPDIR", QString::fromStdString(folder.path().string()));
    test.setProcessEnvironment(env);
    test.start(QString::fromUtf8(TAVIX_LEFTOVER_HELPER), {QString::fromStdString(started.string())});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(started); }, kAnswerLimit))
        << test.readAllStandardError().toStdString();
    const auto tree = tree_of(static_cast<pid_t>(test.processId()));
    // The test, its display, the program and the program's crash monitor at least.
    ASSERT_GE(tree.size(), 4U);
    ::kill(static_cast<pid_t>(test.processId()), SIGKILL);
    ASSERT_TRUE(test.waitForFinished(10000));
    std::set<pid_t> left;
    EXPECT_TRUE(eventually(
        [&] {
            const auto running = running_parents();
            left.clear();
            for (const pid_t pid : tree) {
                if (running.contains(pid)) left.insert(pid);
            }
            return left.empty();
        },
        std::chrono::seconds(20)))
        << left.size() << " of the killed test's " << tree.size() << " processes still run, the first "
        << *left.begin();
}

}  // namespace
}  // namespace process_tests
