/*
 * Sets close-on-exec with one system call where the kernel can, and otherwise descriptor by
 * descriptor from /proc/self/fd.
 */
#include "platform/inherited_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

void close_inherited_descriptors_on_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels before 5.11 know no CLOSE_RANGE_CLOEXEC: each open descriptor in turn.
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return;
    std::vector<int> open;
    while (const dirent* entry = ::readdir(folder)) {
        // The "." and ".." entries read as 0, so the test below drops them along with the standard
        // streams.
        const int fd = std::atoi(entry->d_name);
        if (fd >= 3 && fd != ::dirfd(folder)) open.push_back(fd);
    }
    ::closedir(folder);
    for (const int fd : open) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace platform
