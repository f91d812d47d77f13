/*
 * Pins the texts of both error builders: the outer text names the step and the file, and the
 * system error becomes the cause, which display() adds after a colon.
 */
#include "platform/updates/errors.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/updates/install_id.h"

namespace platform::updates {
namespace {

TEST(UpdateErrorsTest, NameTheStepAndTheFileWithTheSystemErrorAsCause) {
    const std::filesystem::path data = "/data";
    const base::Error disk_full = base::system_error(ENOSPC);
    EXPECT_EQ(writing_error(install_id_path(data), disk_full).display(),
              "writing /data/install-id: " + disk_full.text);
    const base::Error started = starting_error("/tmp/tavix-update-1.exe", base::system_error(ENOENT));
    EXPECT_EQ(started.text, "starting /tmp/tavix-update-1.exe");
    // An assertion that stops the test, because the next line reads through the pointer.
    ASSERT_NE(started.cause, nullptr);
    EXPECT_EQ(started.cause->text, base::system_error(ENOENT).text);
}

}  // namespace
}  // namespace platform::updates
