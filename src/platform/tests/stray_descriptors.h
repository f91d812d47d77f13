#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "test_support/temp_dir.h"

namespace platform::testing {

// Each open descriptor's target by number, from `ls -l` of a /proc/<pid>/fd folder; other lines are
// passed over.
inline std::map<int, std::string> descriptors_listed(const std::string& listing) {
    std::map<int, std::string> open;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const auto number = line.rfind(' ', arrow - 1);
        open[std::stoi(line.substr(number + 1, arrow - number - 1))] = line.substr(arrow + 4);
    }
    return open;
}

// Descriptors of this process opened without close-on-exec, as a library or the program's starter may
// leave them: a pipe, a file and a socket, closed when it goes.
class StrayDescriptors {
public:
    StrayDescriptors() {
        if (::pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
        file_ = ::open((folder_ / "open-file").c_str(), O_WRONLY | O_CREAT, 0600);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    }
    ~StrayDescriptors() {
        for (const int fd : {pipe_[0], pipe_[1], file_, socket_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    StrayDescriptors(const StrayDescriptors&) = delete;
    StrayDescriptors& operator=(const StrayDescriptors&) = delete;

    // Whether all of them are open and none closes on exec.
    [[nodiscard]] bool open() const {
        for (const int fd : {pipe_[0], pipe_[1], file_, socket_}) {
            if (fd < 0 || (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) return false;
        }
        return true;
    }
    // What this process holds now, by number.
    [[nodiscard]] static std::map<int, std::string> held() {
        std::map<int, std::string> open;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const auto target = std::filesystem::read_symlink(entry.path(), error);
            if (!error) open[std::stoi(entry.path().filename().string())] = target.string();
        }
        return open;
    }

private:
    test_support::TempDir folder_;
    int pipe_[2] = {-1, -1};
    int file_ = -1;
    int socket_ = -1;
};

// A started program's descriptors, `theirs`, hold /dev/null on the standard streams and nothing of
// `ours` above them.
inline void expect_none_of_ours(const std::map<int, std::string>& theirs,
                                const std::map<int, std::string>& ours, const std::string& who) {
    ASSERT_FALSE(theirs.empty()) << who;
    for (const int standard : {0, 1, 2}) {
        const auto open = theirs.find(standard);
        EXPECT_EQ(open == theirs.end() ? "" : open->second, "/dev/null") << who << " " << standard;
    }
    for (const auto& [number, target] : theirs) {
        if (number <= 2) continue;
        for (const auto& [mine, what] : ours)
            EXPECT_NE(target, what) << "the " << who << "'s " << number << " is the program's " << mine;
    }
}

}  // namespace platform::testing
