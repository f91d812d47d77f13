#include "platform/inherited_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

bool closes_on_exec(int fd) {
    return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

// A pipe opened without the flag, as a starter hands one down, is no longer passed on to a started program;
// the standard streams still are.
TEST(InheritedDescriptorsTest, EveryDescriptorAboveTheStandardStreamsClosesOnExec) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    ASSERT_FALSE(closes_on_exec(pipe[0]));
    const std::array standard{closes_on_exec(0), closes_on_exec(1), closes_on_exec(2)};

    close_inherited_descriptors_on_exec();

    EXPECT_TRUE(closes_on_exec(pipe[0]));
    EXPECT_TRUE(closes_on_exec(pipe[1]));
    EXPECT_EQ((std::array{closes_on_exec(0), closes_on_exec(1), closes_on_exec(2)}), standard);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace
}  // namespace platform
