#include "platform/app_info.h"

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

namespace platform {
namespace {

TEST(AppInfoTest, OsTextJoinsNameAndBuild) {
    // A missing part leaves no stray space or brackets: an empty name with a build gives the build
    // alone.
    const struct {
        std::string name;
        std::optional<std::string> build;
        std::string expected;
    } cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64",
         "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
        {"", "6.1.0", "6.1.0"},
        {"Debian", std::nullopt, "Debian"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(compose_os_text(c.name, c.build), c.expected) << c.name;
}

TEST(AppInfoTest, PrettyNameIsReadFromOsRelease) {
    test_support::TempDir temp;
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted \\n'\r\n", "Single quoted \\n"},
        {"PRETTY_NAME=\"Escaped \\\"quote\\\" \\\\ and \\$\"", "Escaped \"quote\" \\ and $"},
        {"PRETTY_NAME=Bare", "Bare"},
        {"# PRETTY_NAME=commented\nNAME=x\n", ""},
        {"PRETTY_NAME=\"bad \xff byte\"", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        // Each case replaces the same file, so a name can come only from its own text.
        test_support::write_text(temp / "os-release", c.text);
        EXPECT_EQ(read_os_pretty_name(temp / "os-release"), c.expected) << c.text;
    }
    // A missing file reads like one without the key: an empty name, not an error.
    EXPECT_EQ(read_os_pretty_name(temp / "missing"), "");
}

TEST(AppInfoTest, CreateKeepsVersionAndBuildAndFindsTheHomeFolder) {
    test_support::TempDir temp;
    test_support::write_text(temp / "os-release", "PRETTY_NAME=\"Test OS\"\n");
    // The passwd lookup finds nothing, so the variable alone decides the home folder.
    const auto with_home = [](std::optional<std::string> home) {
        return UserEnvironment{
            .variable = [home](std::string_view) { return home; },
            .passwd_home = [] { return std::optional<std::string>(); },
        };
    };
    const AppInfo info =
        AppInfo::create("0.2.0", "Qt 6.4.2, release", temp / "os-release", with_home("/home/u1"));
    EXPECT_EQ(info.version, "0.2.0");
    EXPECT_EQ(info.build, "Qt 6.4.2, release");
    // The kernel release differs between machines, so only the text up to its bracket is compared.
    EXPECT_TRUE(info.os.starts_with("Test OS (")) << info.os;
    EXPECT_EQ(info.home, "/home/u1");

    EXPECT_EQ(AppInfo::create("v", "b", temp / "os-release", with_home(std::nullopt)).home, std::nullopt);
    // An unreadable os-release leaves only the kernel release.
    EXPECT_FALSE(AppInfo::create("v", "b", temp / "missing", with_home(std::nullopt)).os.starts_with(" "));
}

}  // namespace
}  // namespace platform
