/*
 * Checks atomic saves against real files in a temporary folder of each test's own. A test saves
 * through write_file_atomically and then looks at the content, the folder listing, the mode bits
 * or the error text. Comparing whole listings is what reveals a leftover temporary. The umask
 * belongs to the whole process, so tests that change it do so through ScopedUmask, which restores
 * it on leaving the scope.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "test_support/temp_dir.h"

namespace base {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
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
    // The old text is longer than the new one, so writing over it without truncating would leave
    // its tail behind.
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
    // The expected text stops at the dot, because the rest of the temporary's name changes from
    // save to save.
    EXPECT_TRUE(result.error().display().starts_with("renaming " + (temp / "settings.json.").string()))
        << result.error().display();
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // The failed save must clear its temporary away as well, leaving just the folder that blocked
    // it.
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFileTest, AnUncreatableFolderFailsBeforeWriting) {
    test_support::TempDir temp;
    // A regular file stands where a parent folder is needed, so the folders below it cannot be
    // created.
    test_support::write_text(temp / "file", "x");
    const auto result = write_file_atomically(temp / "file" / "sub" / "a.json", "x");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("creating ")) << result.error().display();
}

// The mask drops the file type and keeps the permission, set-ID and sticky bits, so the result
// compares directly with values such as 0644. A failed stat is recorded as a test failure and
// gives 0, as info starts zeroed.
mode_t mode_of(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the process umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the previous one in the same call, which is the value
    // the destructor needs.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(AtomicFileTest, ANewFileGetsItsAccessLessTheUmaskAndAnOldOneKeepsItsMode) {
    // For a new file the umask takes bits away: 022 leaves a shared file 0644, 077 leaves it 0600.
    // For an existing file its own mode wins over both the umask and the requested access, so 0666
    // survives 077 and 0644 survives Private.
    const struct {
        std::string name;
        std::optional<mode_t> existing;
        FileAccess access;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"new shared file", std::nullopt, FileAccess::Shared, 022, 0644},
        {"new shared file, strict umask", std::nullopt, FileAccess::Shared, 077, 0600},
        {"new private file", std::nullopt, FileAccess::Private, 0, 0600},
        {"old file of mode 0640", 0640, FileAccess::Shared, 022, 0640},
        {"old file of mode 0666 under a strict umask", 0666, FileAccess::Shared, 077, 0666},
        {"old shared file written as private", 0644, FileAccess::Private, 022, 0644},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        const fs::path target = temp / "file.json";
        if (c.existing) {
            test_support::write_text(target, "old");
            // chmod ignores the umask, so the old file gets exactly the mode in the row.
            ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
        }
        // Set only after the old file is in place, and undone before temp is destroyed, since
        // locals go in reverse order.
        const ScopedUmask mask(c.umask);
        ASSERT_TRUE(write_file_atomically(target, "new", c.access)) << c.name;
        EXPECT_EQ(mode_of(target), c.expected) << c.name;
        EXPECT_EQ(test_support::read_text(target), "new") << c.name;
    }
}

TEST(AtomicFileTest, ASymlinkedFileIsReplacedAndTheLinkStays) {
    test_support::TempDir temp;
    fs::create_directories(temp / "real");
    test_support::write_text(temp / "real" / "settings.json", "old");
    ASSERT_EQ(::chmod((temp / "real" / "settings.json").c_str(), 0640), 0);
    // A relative link, and a link to that link.
    fs::create_symlink("real/settings.json", temp / "link.json");
    fs::create_symlink(temp / "link.json", temp / "link-of-link.json");

    ASSERT_TRUE(write_file_atomically(temp / "link-of-link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(temp / "link.json"));
    EXPECT_TRUE(fs::is_symlink(temp / "link-of-link.json"));
    EXPECT_EQ(test_support::read_text(temp / "real" / "settings.json"), "new");
    EXPECT_EQ(mode_of(temp / "real" / "settings.json"), 0640);
    // The save must leave no temporary beside the real file either.
    EXPECT_EQ(names_in(temp / "real"), std::vector<std::string>{"settings.json"});

    // A link whose file is not there yet gets the file.
    fs::create_symlink("later/made.json", temp / "dangling.json");
    // The folder "later" does not exist yet, so the save has to create the folders of the link's
    // target, not only those of the link.
    ASSERT_TRUE(write_file_atomically(temp / "dangling.json", "made"));
    EXPECT_TRUE(fs::is_symlink(temp / "dangling.json"));
    EXPECT_EQ(test_support::read_text(temp / "later" / "made.json"), "made");

    // Two links that point at each other never reach a file; the save must end with an error and
    // not follow them forever.
    fs::create_symlink("loop-b", temp / "loop-a");
    fs::create_symlink("loop-a", temp / "loop-b");
    const auto looping = write_file_atomically(temp / "loop-a", "x");
    ASSERT_FALSE(looping);
    EXPECT_TRUE(looping.error().display().starts_with("following ")) << looping.error().display();
}

TEST(AtomicFileTest, FilesOtherThreadsCreateMeanwhileKeepTheUmask) {
    test_support::TempDir temp;
    const ScopedUmask mask(022);
    std::atomic<bool> saving{true};
    std::atomic<int> loose{0};
    std::thread creator([&] {
        // As a new day's log file is opened while settings are saved.
        for (int i = 0; saving.load(); ++i) {
            // Sixty-four names are used in turn to keep the folder small. The old file is unlinked
            // first because open() applies its mode, and so the umask, only when it creates the
            // file.
            const fs::path path = temp / ("log-" + std::to_string(i % 64));
            ::unlink(path.c_str());
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            struct stat info{};
            // Under umask 022 a file created with 0666 ends up 0644. Seeing 0666 means the
            // process-wide mask was cleared at that moment.
            if (::fstat(fd, &info) == 0 && (info.st_mode & 0777) == 0666) loose.fetch_add(1);
            ::close(fd);
        }
    });
    // A loosened umask showed within a hundred saves when it was there.
    for (int i = 0; i < 400 && loose.load() == 0; ++i) {
        ASSERT_TRUE(write_file_atomically(temp / "sub" / "settings.json", std::to_string(i)));
    }
    // The flag is what ends the creator's loop, so it must be cleared before join(). Joining
    // before the final check lets the last file count, and keeps the thread from outliving temp
    // and the umask.
    saving.store(false);
    creator.join();
    EXPECT_EQ(loose.load(), 0) << "a file created during a save was world-writable";
}

TEST(AtomicFileTest, EachSaveWritesThroughAFreshTemporaryAndLeavesOthersAlone) {
    test_support::TempDir temp;
    const fs::path target = temp / "settings.json";
    // Both names resemble a save's temporary, one with a plain suffix and one with six characters
    // before it. A save must neither reuse nor remove them.
    test_support::write_text(temp / "settings.json.tmp", "another process is writing");
    test_support::write_text(temp / "settings.json.AAAAAA.tmp", "and another");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(test_support::read_text(temp / "settings.json.tmp"), "another process is writing");
    EXPECT_EQ(test_support::read_text(temp / "settings.json.AAAAAA.tmp"), "and another");
    EXPECT_EQ(names_in(temp.path()),
              (std::vector<std::string>{"settings.json", "settings.json.AAAAAA.tmp", "settings.json.tmp"}));

    // A folder in the way makes the rename fail, and the error names the temporary tried.
    fs::remove(target);
    fs::create_directories(target / "inside");
    // The capture group holds the temporary's full path, with six letters or digits between the
    // target's name and ".tmp".
    const std::regex temporary(R"(renaming (.*/settings\.json\.[A-Za-z0-9]{6}\.tmp): .*)");
    std::set<std::string> tried;
    for (int i = 0; i < 3; ++i) {
        const auto failed = write_file_atomically(target, "new");
        ASSERT_FALSE(failed);
        std::smatch match;
        const std::string display = failed.error().display();
        ASSERT_TRUE(std::regex_match(display, match, temporary)) << display;
        // A set drops duplicates, so it reaches three entries only if every save chose a new name.
        tried.insert(match[1].str());
    }
    EXPECT_EQ(tried.size(), 3u) << "two saves shared a temporary name";
}

TEST(AtomicFileTest, ReadFileTellsAMissingFileApart) {
    test_support::TempDir temp;
    const auto missing = read_file(temp / "none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    const auto folder = read_file(temp.path());
    ASSERT_FALSE(folder);
    // On Linux a folder can be opened for reading, and it is the read that fails with EISDIR.
    EXPECT_EQ(folder.error().code, EISDIR);
    // The explicit length keeps the NUL and the byte after it; without it the string would end at
    // "a".
    test_support::write_text(temp / "f", std::string("a\0b", 3));
    EXPECT_EQ(read_file(temp / "f").value(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace base
