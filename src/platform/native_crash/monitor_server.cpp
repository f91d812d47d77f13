#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/atomic_file.h"
#include "base/uuid.h"
#include "platform/local_socket.h"
#include "platform/native_crash/crash_request.h"
#include "platform/native_crash/minidump_writer.h"
#include "platform/native_crash/native_crash.h"
#include "platform/native_crash/process_snapshot.h"

namespace platform::native_crash {
namespace {

// How often the monitor looks whether the process that started it is still there.
constexpr int kParentCheckMs = 1000;

// A socket file of ours that nobody serves is what a monitor killed hard leaves:
// it may go. Anything else at the path stays, and binding then fails.
void remove_stale_socket(const std::filesystem::path& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return;
    auto probe = instance::Connection::connect(path);
    if (!probe && probe.error().failure == instance::ConnectFailure::Refused) ::unlink(path.c_str());
}

base::Result<instance::Listener> open_crash_socket(const std::filesystem::path& path) {
    remove_stale_socket(path);
    auto listener = instance::Listener::create(path, false);
    if (!listener) return listener;
    ::chmod(path.c_str(), 0600);
    return listener;
}

void remove_socket_files(const std::filesystem::path& path) {
    ::unlink(path.c_str());
    ::unlink((path.native() + ".lock").c_str());
}

// Only the process that started the monitor, under our own user, may ask for a dump.
bool is_our_client(const instance::Connection& connection, pid_t parent) {
    return connection.peer_uid() == ::getuid() && connection.peer_pid() == parent;
}

void write_dump(pid_t client, const CrashRequest& request, const std::filesystem::path& crashes_folder) {
    auto snapshot = capture_process(client, request);
    if (!snapshot) return;
    const std::filesystem::path path = crashes_folder / (base::random_uuid() + ".dmp");
    // The stack memory in a dump may hold anything the process held.
    (void)base::write_file_atomically(path, write_minidump(*snapshot), base::FileAccess::Private);
}

enum class Served { Disconnected, Dumped };

// Reads the client's one request; its end of the stream means it ended normally.
base::Result<Served> serve_client(instance::Connection& client, pid_t pid,
                                  const std::filesystem::path& folder) {
    CrashRequest request;
    char* bytes = reinterpret_cast<char*>(&request);
    std::size_t got = 0;
    while (got < sizeof request) {
        const ssize_t n = ::recv(client.native_handle(), bytes + got, sizeof request - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return std::unexpected(base::Error("reading the crash request", base::system_error(errno)));
        if (n == 0) {
            if (got == 0) return Served::Disconnected;
            return std::unexpected(base::Error("the client sent a short crash request"));
        }
        got += static_cast<std::size_t>(n);
    }
    if (!request.well_formed())
        return std::unexpected(base::Error("the client sent a malformed crash request"));
    write_dump(pid, request, folder);
    // The client waits for this before it lets itself die; whether the dump worked
    // or not, the monitor's work is done.
    (void)client.write_all(std::string_view(&kDumpWritten, 1));
    return Served::Dumped;
}

base::Result<void> serve(instance::Listener& listener, const std::filesystem::path& folder, pid_t parent) {
    std::optional<instance::Connection> client;
    for (;;) {
        pollfd fds[2] = {{listener.native_handle(), POLLIN, 0},
                         {client ? client->native_handle() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, kParentCheckMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(base::Error("waiting for the client", base::system_error(errno)));
        }
        // Started by a process that is gone before it ever connected: nothing to serve.
        if (!client && ::getppid() != parent) return {};
        if ((fds[0].revents & POLLIN) != 0) {
            auto connection = listener.accept();
            if (!connection) return std::unexpected(connection.error());
            if (!client && is_our_client(*connection, parent)) client = std::move(*connection);
            // Anyone else is closed at once.
        }
        if (client && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            auto served = serve_client(*client, parent, folder);
            if (!served) return std::unexpected(served.error());
            return {};
        }
    }
}

}  // namespace

base::Result<void> run_crash_monitor(std::string_view socket_path, std::string_view crashes_folder,
                                     long parent) {
    const std::filesystem::path path(socket_path);
    auto listener = open_crash_socket(path);
    if (!listener) return std::unexpected(base::Error("opening the crash socket", listener.error()));
    auto served = serve(*listener, std::filesystem::path(crashes_folder), static_cast<pid_t>(parent));
    remove_socket_files(path);
    if (!served) return std::unexpected(base::Error("running the crash monitor", served.error()));
    return {};
}

}  // namespace platform::native_crash
