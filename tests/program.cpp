/*
 * Runs the program under test as a child process in a home of its own and lets a test wait for it,
 * read its output and end it. Profile makes the folders and the environment, Program starts the
 * process with them, and its destructor stops the process before it searches the error output for
 * QML warnings. A Program does not keep its Profile alive, so declare the Profile first: it then
 * outlives the process that uses its folders.
 */
#include "program.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <sstream>
#include <thread>

#include "pictures.h"
#include "platform/instance.h"
#include "test_support/qt_messages.h"

namespace process_tests {

// Relies on temp_ being declared before root_ in the class, since members are built in that order.
Profile::Profile() : root_(temp_.path()) {
    for (const char* name : {"home", "runtime", "data", "config", "state", "cache"}) {
        std::filesystem::create_directories(root_ / name);
    }
    // The XDG rules ask for a runtime folder only its owner can enter (mode 0700).
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
}

std::filesystem::path Profile::socket_path() const {
    return runtime() / platform::instance::socket_name(home() / "config").value();
}

std::string Profile::log_text() const {
    std::string all;
    const auto logs = home() / "logs";
    // Before the folder exists the text is empty, so a test may poll this from the start; the
    // iterator would throw. Files come in no set order.
    if (!std::filesystem::exists(logs)) return all;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        all += test_support::read_text(entry.path());
    return all;
}

QProcessEnvironment Profile::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* key, const std::filesystem::path& path) {
        env.insert(QString::fromUtf8(key), QString::fromStdString(path.string()));
    };
    set("XDG_RUNTIME_DIR", runtime());
    set("XDG_DATA_HOME", xdg("data"));
    set("XDG_CONFIG_HOME", xdg("config"));
    set("XDG_STATE_HOME", xdg("state"));
    set("XDG_CACHE_HOME", xdg("cache"));
    // No display or GPU is needed by default; a test with a display replaces these through
    // Program's `environment`.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    return env;
}

void end_with_the_test(QProcess& process, std::function<void()> and_then) {
    // Runs in the child between fork and exec, so the parent's id is taken here, before the fork.
    // QProcess holds one modifier, and setting another would drop the death signal: further steps
    // belong in `and_then`, limited to calls that are allowed after a fork.
    process.setChildProcessModifier([parent = ::getpid(), and_then = std::move(and_then)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test ended before the line above: nothing is left to end this process then.
        if (::getppid() != parent) ::_exit(127);
        if (and_then) and_then();
    });
}

Program::Program(const Profile& profile, QStringList args, const QProcessEnvironment& environment,
                 const char* binary, ProcessGroup group)
    : process_(std::make_unique<QProcess>()) {
    if (group == ProcessGroup::OwnGroup) {
        // The child leads a group whose id is its own pid, set before the program begins, so
        // `::kill(-pid, ...)` reaches it.
        end_with_the_test(*process_, [] { ::setpgid(0, 0); });
    } else {
        end_with_the_test(*process_);
    }
    QProcessEnvironment env = profile.environment();
    // Inserted after the profile's entries, so these win for the same key.
    for (const QString& key : environment.keys()) env.insert(key, environment.value(key));
    process_->setProcessEnvironment(env);
    process_->setProgram(QString::fromUtf8(binary));
    args.prepend(QString::fromStdString(profile.home().string()));
    args.prepend(QStringLiteral("--home"));
    process_->setArguments(args);
    process_->start();
    process_->waitForStarted();
}

Program::~Program() {
    // Stopping first makes the error output complete, with warnings printed while quitting.
    stop();
    std::istringstream lines(standard_error());
    for (std::string line; std::getline(lines, line);) {
        if (test_support::is_qml_warning(line)) test_support::QmlWarningGuard::note(line);
    }
}

int Program::wait_for_exit(std::chrono::milliseconds limit) {
    // waitForFinished also returns false for a process that has already ended, hence the check of
    // running(). A crash gives -1 as a timeout does; exit_signal() tells them apart.
    if (running() && !process_->waitForFinished(static_cast<int>(limit.count()))) return -1;
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

int Program::wait_for_exit_until(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline already passed leaves a negative time, and QProcess takes -1 as no limit; zero
    // only looks once.
    return wait_for_exit(std::max(left, std::chrono::milliseconds(0)));
}

std::optional<int> Program::exit_signal() const {
    // For a crash exit QProcess keeps the signal's number as the exit code.
    if (running() || process_->exitStatus() != QProcess::CrashExit) return std::nullopt;
    // A process ended by SIGKILL gives 9, for example.
    return process_->exitCode();
}

bool Program::running() const {
    // QProcess updates this state while it waits or handles events, so a bare loop on running()
    // might never see the end.
    return process_->state() != QProcess::NotRunning;
}

std::string Program::standard_error() const {
    // Reading empties QProcess's buffer, so the text is gathered here and each call returns all of
    // it.
    standard_error_ += process_->readAllStandardError().toStdString();
    return standard_error_;
}

void Program::stop() {
    // Once the process has ended its id reads 0, and `::kill(0, ...)` would signal the test's own
    // group.
    if (!running()) return;
    ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
    // Ten seconds to quit in order, then SIGKILL and up to ten more for the end to be noticed.
    if (!process_->waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
        process_->waitForFinished(10000);
    }
}

std::string keep_backtraces(qint64 pid, std::string_view name) {
    const std::filesystem::path path = test_output_folder() / (std::string(name) + ".txt");
    QProcess debugger;
    end_with_the_test(debugger);
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.setStandardOutputFile(QString::fromStdString(path.string()));
    debugger.start("lldb-16", {"--batch", "--no-lldbinit", "-p", QString::number(pid), "-o",
                               "thread backtrace all", "-o", "detach"});
    // False also when the debugger could not be started; true says only that it ended without a
    // crash, not that it could attach.
    const bool read = debugger.waitForFinished(120000) && debugger.exitStatus() == QProcess::NormalExit;
    if (!read) debugger.kill();
    return "\n  " + path.string() + (read ? "" : " (the debugger did not finish)");
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        // Lets QProcess notice output and exits, which conditions such as `!second.running()`
        // depend on.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look catches what came true during the final sleep, and gives a limit of zero its one
    // check.
    return condition();
}

}  // namespace process_tests
