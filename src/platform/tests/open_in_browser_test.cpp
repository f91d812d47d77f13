#include "platform/browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/stray_descriptors.h"
#include "test_support/temp_dir.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// PATH with `folder` first while it lives.
class PathFirst {
public:
    explicit PathFirst(const std::filesystem::path& folder) {
        const char* path = std::getenv("PATH");
        if (path != nullptr) before_ = path;
        ::setenv("PATH", (folder.string() + ":" + before_).c_str(), 1);
    }
    ~PathFirst() { ::setenv("PATH", before_.c_str(), 1); }
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    std::string before_;
};

// The browser outlives the program: whatever the program holds, even what a library opened without
// close-on-exec after start-up, it holds none of, and it gets the address as its one argument. An
// xdg-open of the test's own, first on PATH, records what it was given; `ls` runs in a pipeline, as the
// script's child, so it lists the shell's descriptors as the browser got them.
TEST(OpenInBrowserTest, TheBrowserGetsTheAddressAndNoneOfTheProgramsDescriptors) {
    const test_support::TempDir bin;
    const auto record = bin / "record";
    test_support::write_text(bin / "xdg-open",
                             "#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$@\"; ls -l /proc/$$/fd; } | cat > '" +
                                 record.string() + ".part'\nmv '" + record.string() + ".part' '" +
                                 record.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const PathFirst path(bin.path());
    const testing::StrayDescriptors stray;
    ASSERT_TRUE(stray.open());
    const auto ours = testing::StrayDescriptors::held();

    const std::string address = "http://127.0.0.1:9/oauth/authorize?a=1&b=two words";
    ASSERT_TRUE(open_in_browser(address));
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(record)) << "no browser was started";

    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], address);
    testing::expect_none_of_ours(testing::descriptors_listed(test_support::read_text(record)), ours,
                                 "browser");
}

}  // namespace
}  // namespace platform
