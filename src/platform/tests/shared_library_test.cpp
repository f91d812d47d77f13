/*
 * Opens libraries by name through the system's loader and checks the function pointers and error
 * texts that come back.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

TEST(SharedLibraryTest, AMissingLibraryFailsWithItsNameAndTheLoadersReason) {
    auto library = SharedLibrary::open("libtavix-absent.so.7");
    ASSERT_FALSE(library);
    EXPECT_EQ(
        library.error().display(),
        "could not load libtavix-absent.so.7: cannot open shared object file: No such file or directory");
}

TEST(SharedLibraryTest, FindsItsFunctionsAndNamesTheFirstOneMissing) {
    auto library = SharedLibrary::open("libc.so.6");
    ASSERT_TRUE(library) << library.error().display();
    decltype(&std::strlen) length = nullptr;
    library->find(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(library->found_all());

    void (*absent)() = nullptr;
    void (*also_absent)() = nullptr;
    // A failed find leaves its pointer null, and the miss is kept for found_all, which turns from
    // success to failure. After two misses the error still names the first, so a caller can look
    // up all its functions and check once at the end.
    library->find(absent, "tavix_no_such_function");
    library->find(also_absent, "tavix_nor_this_one");
    EXPECT_EQ(absent, nullptr);
    ASSERT_FALSE(library->found_all());
    EXPECT_EQ(library->found_all().error().display(), "libc.so.6 has no tavix_no_such_function");
}

}  // namespace
}  // namespace platform
