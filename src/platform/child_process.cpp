/*
 * Starts other programs through posix_spawn and collects their exit status. The attributes and
 * file actions prepared beforehand are applied in the child before the program runs, and are
 * released here whether or not the start succeeded.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform {

base::Result<pid_t> start_child(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments, ChildOptions options) {
    std::string file = program.string();
    // argv needs writable strings, so it points into these copies; they must not be resized or
    // destroyed before the spawn.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{file.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child would otherwise inherit the calling thread's blocked signals.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK |
                                                             (options.own_session ? POSIX_SPAWN_SETSID : 0)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const auto spawn = options.search_path ? ::posix_spawnp : ::posix_spawn;
    const int started = spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself instead of setting errno.
    if (started != 0) return std::unexpected(base::system_error(started));
    return pid;
}

void reap_when_it_ends(pid_t pid) {
    // Detached, so the caller neither joins nor waits, and the exit status is discarded.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace platform
