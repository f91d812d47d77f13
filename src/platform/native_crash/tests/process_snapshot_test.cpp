/*
 * Checks how the text of a Linux memory map is turned into the list of loaded modules.
 */
#include "platform/native_crash/process_snapshot.h"

#include <gtest/gtest.h>

namespace platform::native_crash {
namespace {

// Mappings of one path merge: the first starts at 0x55d0c0000000 and its last ends at
// 0x55d0c0006000, so the size is 0x6000. Left out are a file with no executable mapping, a deleted
// file, and the bracketed names, even the executable [vdso], as no file stands behind them. The
// last path contains a space, so it has to be read to the end of its line.
TEST(ModulesFromMapsTest, EachFileWithCodeIsOneModuleFromItsFirstToItsLastMapping) {
    const std::string maps =
        "55d0c0000000-55d0c0001000 r--p 00000000 fd:01 100 /opt/app/tavix\n"
        "55d0c0001000-55d0c0005000 r-xp 00001000 fd:01 100 /opt/app/tavix\n"
        "55d0c0005000-55d0c0006000 rw-p 00005000 fd:01 100 /opt/app/tavix\n"
        "55d0c1000000-55d0c1100000 rw-p 00000000 00:00 0 [heap]\n"
        "7f0000000000-7f0000001000 r--p 00000000 fd:01 200 /usr/lib/locale/C.utf8/LC_CTYPE\n"
        "7f0000100000-7f0000128000 r--p 00000000 fd:01 300 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "7f0000128000-7f000029d000 r-xp 00028000 fd:01 300 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "7f0000300000-7f0000301000 r-xp 00000000 fd:01 400 /tmp/gone.so (deleted)\n"
        "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0 [stack]\n"
        "7ffc00100000-7ffc00102000 r-xp 00000000 00:00 0 [vdso]\n"
        "7f0000400000-7f0000401000 r-xp 00000000 fd:01 500 /usr/lib/with space/libx.so\n";
    const auto modules = modules_from_maps(maps);
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0].path, "/opt/app/tavix");
    EXPECT_EQ(modules[0].base, 0x55d0c0000000u);
    EXPECT_EQ(modules[0].size, 0x6000u);
    EXPECT_EQ(modules[1].path, "/usr/lib/x86_64-linux-gnu/libc.so.6");
    EXPECT_EQ(modules[1].base, 0x7f0000100000u);
    EXPECT_EQ(modules[1].size, 0x19d000u);
    EXPECT_EQ(modules[2].path, "/usr/lib/with space/libx.so");
}

}  // namespace
}  // namespace platform::native_crash
