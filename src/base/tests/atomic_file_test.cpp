#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support/temp_dir.h"

namespace base {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, CreatesMissingFoldersAndLeavesNoTemporary) {
    test_support::TempDir temp;
    const fs::path target = temp / "a" / "b" / "settings.json";
    ASSERT_TRUE(write_file_atomically(target, "{}"));
    EXPECT_EQ(test_support::read_text(target), "{}");
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFileTest, ReplacesTheOldFileWhole) {
    test_support::TempDir temp;
    const fs::path target = temp / "x.json";
    test_support::write_text(target, "a much longer old text");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(test_support::read_text(target), "new");
}

TEST(AtomicFileTest, AFailedRenameKeepsTheOldFileAndNamesTheStep) {
    test_support::TempDir temp;
    // A folder in the way of the rename: the write succeeds, the rename cannot replace it.
    const fs::path target = temp / "settings.json";
    fs::create_directories(target / "inside");
    const auto result = write_file_atomically(target, "new");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("renaming " + (temp / "settings.json.").string()))
        << result.error().display();
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFileTest, AnUncreatableFolderFailsBeforeWriting) {
    test_support::TempDir temp;
    test_support::write_text(temp / "file", "x");
    const auto result = write_file_atomically(temp / "file" / "sub" / "a.json", "x");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("creating ")) << result.error().display();
}

TEST(AtomicFileTest, ReadFileTellsAMissingFileApart) {
    test_support::TempDir temp;
    const auto missing = read_file(temp / "none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    const auto folder = read_file(temp.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().code, EISDIR);
    test_support::write_text(temp / "f", std::string("a\0b", 3));
    EXPECT_EQ(read_file(temp / "f").value(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace base
