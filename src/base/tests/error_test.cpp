/*
 * Checks how an Error and its causes become one line of text, outermost first, and how an errno
 * value becomes the system's description.
 */
#include "base/error.h"

#include <gtest/gtest.h>
#include <cerrno>

namespace base {
namespace {

TEST(ErrorTest, DisplayJoinsTheChainOfCausesWithColons) {
    const Error disk("disk full");
    const Error write = disk.context("writing settings.json.tmp");
    const Error save = write.context("could not save the settings");
    EXPECT_EQ(save.display(), "could not save the settings: writing settings.json.tmp: disk full");
    EXPECT_EQ(disk.display(), "disk full");
}

TEST(ErrorTest, EmptyLayersAddNoSeparator) {
    const Error inner("refused");
    // A blank layer is skipped on either side of the chain, so no ": " is left at the start or
    // end.
    const Error outer("", inner);
    EXPECT_EQ(outer.display(), "refused");
    EXPECT_EQ(Error("x", Error("")).display(), "x");
}

TEST(ErrorTest, SystemErrorTextIsTheSystemsDescription) {
    EXPECT_EQ(system_error(ENOENT).display(), "No such file or directory");
}

}  // namespace
}  // namespace base
