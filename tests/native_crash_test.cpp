#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "test_support/temp_dir.h"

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

TEST(NativeCrashTest, TheNextStartTurnsTheMinidumpIntoANativeReport) {
    Profile profile;
    {
        Program crashed(profile, {});
        ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << crashed.standard_error();
        ::kill(static_cast<pid_t>(crashed.pid()), SIGSEGV);
        crashed.wait_for_exit();
    }
    ASSERT_EQ(dumps_in(profile.home() / "crashes"), 1u);
    Program next(profile, {});
    ASSERT_TRUE(eventually([&] {
        return profile.log_text().find("native crashes from earlier sessions read=1") != std::string::npos;
    })) << profile.log_text();
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 0u);
    std::vector<std::string> reports;
    for (const auto& entry : fs::directory_iterator(profile.home() / "crashes")) {
        if (entry.path().extension() == ".json") reports.push_back(test_support::read_text(entry.path()));
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\"kind\": \"native\""), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("\"message\": \"SIGSEGV"), std::string::npos) << reports[0];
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
