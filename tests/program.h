#pragma once

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "test_support/temp_dir.h"

namespace process_tests {

// A profile of its own for the program: --home, XDG folders and the runtime
// folder (where the single-instance socket lives) in one temp folder.
class Profile {
public:
    Profile();
    [[nodiscard]] std::filesystem::path home() const { return root_ / "home"; }
    [[nodiscard]] std::filesystem::path runtime() const { return root_ / "runtime"; }
    [[nodiscard]] std::filesystem::path xdg(const char* name) const { return root_ / name; }
    [[nodiscard]] std::filesystem::path socket_path() const;
    // Everything in today's log files so far.
    [[nodiscard]] std::string log_text() const;
    QProcessEnvironment environment() const;

private:
    test_support::TempDir temp_;
    std::filesystem::path root_;
};

// Makes the process `process` starts end with the test's thread that starts it: killed when the test is, even
// by a time limit's SIGKILL that runs no destructor. `and_then` runs in the child too, before its program.
void end_with_the_test(QProcess& process, std::function<void()> and_then = {});

// Which process group the program runs in: the test's, or one of its own, as a shell puts each job it
// starts (a terminal's Ctrl+C goes to such a group: `::kill(-pid, SIGINT)`).
enum class ProcessGroup { Tests, OwnGroup };

// One run of the program. Ended by its process id when the test is done with it; each QML warning it
// printed then fails the test (test_support::expect_qml_warning names one a test means to cause).
class Program {
public:
    // `environment` entries replace the profile's (e.g. another display platform).
    // `binary` is the program's path, the real program unless a test needs its seam build.
    Program(const Profile& profile, QStringList args, const QProcessEnvironment& environment = {},
            const char* binary = TAVIX_BINARY, ProcessGroup group = ProcessGroup::Tests);
    ~Program();
    // Waits (bounded) for the process to end; its exit code, or -1 if it did not end.
    int wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The same, waiting no later than `deadline`.
    int wait_for_exit_until(std::chrono::steady_clock::time_point deadline);
    // After it ended: the signal that ended it, if one did.
    [[nodiscard]] std::optional<int> exit_signal() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] qint64 pid() const { return process_->processId(); }
    // Everything it printed on standard error so far.
    [[nodiscard]] std::string standard_error() const;
    void stop();

private:
    std::unique_ptr<QProcess> process_;
    mutable std::string standard_error_;
};

// Writes a backtrace of each thread of process `pid` into the test's output folder as <name>.txt, read by a
// debugger that attaches for the moment and lets go; a text that names the file.
std::string keep_backtraces(qint64 pid, std::string_view name);

// Checks `condition` every 20 ms until it holds or `limit` passes.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace process_tests
