#include <signal.h>

#include <gtest/gtest.h>

#include "program.h"

namespace process_tests {
namespace {

namespace fs = std::filesystem;

std::size_t dumps_in(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) count += entry.path().extension() == ".dmp";
    return count;
}

bool monitor_attached(const Profile& profile) {
    return profile.log_text().find("the crash monitor is attached") != std::string::npos;
}

TEST(NativeCrashTest, ASegmentationFaultEndsTheProgramByItsSignalWithOneMinidump) {
    Profile profile;
    Program program(profile, {});
    ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << program.standard_error();
    ::kill(static_cast<pid_t>(program.pid()), SIGSEGV);
    EXPECT_EQ(program.wait_for_exit(), -1);
    EXPECT_EQ(program.exit_signal(), SIGSEGV);
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 1u);
}

TEST(NativeCrashTest, ASimulatedNativeCrashWritesOneMinidumpAndExitsWithSeven) {
    Profile profile;
    Program program(profile, {"--simulate-native-crash"});
    EXPECT_EQ(program.wait_for_exit(), 7) << program.standard_error();
    EXPECT_TRUE(monitor_attached(profile));
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 1u);
}

}  // namespace
}  // namespace process_tests
