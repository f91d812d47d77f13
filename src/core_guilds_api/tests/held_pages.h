#pragma once

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core_guilds/tests/script_test_support.h"

// A stop inside code that has none to offer, such as the comparison of two long lists: the first
// thread that reads a stretch of memory is held until the test lets it go. The memory's pages are
// emptied and the kernel hands their first touch to this object (userfaultfd) instead of filling them;
// letting go puts back what they held.
namespace core_guilds_api::testing {

class HeldPages {
public:
    // Holds the whole pages within [data, data + size).
    HeldPages(const void* data, std::size_t size) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t from = (start + page - 1) / page * page;
        const std::uintptr_t to = (start + size) / page * page;
        if (to <= from) return;
        // Faults in user mode are all a test needs, and all a process without privileges may watch.
        int fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
        if (fd < 0 && errno == EINVAL)
            fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
        if (fd < 0) return;
        uffdio_api api{.api = UFFD_API, .features = 0, .ioctls = 0};
        uffdio_register range{
            .range = {.start = from, .len = to - from}, .mode = UFFDIO_REGISTER_MODE_MISSING, .ioctls = 0};
        if (ioctl(fd, UFFDIO_API, &api) != 0 || ioctl(fd, UFFDIO_REGISTER, &range) != 0) {
            close(fd);
            return;
        }
        begin_ = from;
        length_ = to - from;
        page_ = page;
        const auto* bytes = reinterpret_cast<const char*>(from);
        saved_.assign(bytes, bytes + length_);
        fd_ = fd;
        // Emptied only once registered: a touch in between would find zeros.
        if (madvise(reinterpret_cast<void*>(from), length_, MADV_DONTNEED) != 0) release();
    }
    HeldPages(const HeldPages&) = delete;
    HeldPages& operator=(const HeldPages&) = delete;
    ~HeldPages() {
        release();
        if (fd_ >= 0) close(fd_);
    }

    // False where the system lets no process watch its own page faults, or the stretch holds no
    // whole page.
    [[nodiscard]] bool holding() const { return fd_ >= 0 && !released_; }

    // Until a thread has touched the pages and is held; false after the test support's cap.
    bool wait_touched() {
        if (!holding()) return false;
        const auto deadline = std::chrono::steady_clock::now() + core_guilds::testing::kWaitCap;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
            const int polled = poll(&ready, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) return false;
            uffd_msg message{};
            if (read(fd_, &message, sizeof message) == sizeof message &&
                message.event == UFFD_EVENT_PAGEFAULT) {
                return true;
            }
        }
    }

    // Puts back what the pages held, which lets the held thread go on; the memory is as it was.
    void release() {
        if (fd_ < 0 || released_) return;
        released_ = true;
        for (std::uintptr_t done = 0; done < length_;) {
            uffdio_copy copy{.dst = begin_ + done,
                             .src = reinterpret_cast<std::uintptr_t>(saved_.data() + done),
                             .len = page_,
                             .mode = 0,
                             .copy = 0};
            if (ioctl(fd_, UFFDIO_COPY, &copy) == 0 || errno == EEXIST) {
                done += page_;
            } else if (errno != EAGAIN) {
                // The memory would read as zeros: nothing after this could be trusted.
                std::perror("held pages: could not put the memory back");
                std::abort();
            }
        }
        uffdio_range range{.start = begin_, .len = length_};
        ioctl(fd_, UFFDIO_UNREGISTER, &range);
    }

private:
    int fd_ = -1;
    bool released_ = false;
    std::uintptr_t begin_ = 0;
    std::uintptr_t length_ = 0;
    std::uintptr_t page_ = 0;
    std::vector<char> saved_;
};

}  // namespace core_guilds_api::testing
