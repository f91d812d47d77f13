/*
 * Covers how a copy learns whether it may update itself, and how it writes, starts and clears away
 * installers. The launch tests use shell scripts as installers: a launch writes the script under a
 * new name and starts it as a child, the test reaps it with waitpid, and only then reads the file
 * the script wrote. Writing to a given path is tested apart from launching, since a launch picks
 * its own name.
 */
#include "platform/updates/install.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/uuid.h"
#include "platform/tests/stray_descriptors.h"
#include "test_support/temp_dir.h"

namespace platform::updates {
namespace {

using test_support::TempDir;
using test_support::write_text;

TEST(InstallModeTest, OnlyAnUninstallerFileBesideTheExecutableMeansInstalled) {
    const TempDir installed;
    // An empty file is enough: its name and its being a regular file decide, not its content.
    write_text(installed / "uninstall.exe", "");
    const TempDir with_folder;
    std::filesystem::create_directories(with_folder / "uninstall.exe");
    const TempDir bare;
    const struct {
        const char* name;
        std::optional<std::filesystem::path> executable;
        InstallMode mode;
    } cases[] = {
        {"beside an uninstaller", installed / "tavix", InstallMode::installer()},
        {"a folder of that name", with_folder / "tavix", InstallMode::manual(NoSelfUpdate::NotInstalled)},
        {"no uninstaller", bare / "tavix", InstallMode::manual(NoSelfUpdate::NotInstalled)},
        {"no parent folder", std::filesystem::path("/"), InstallMode::manual(NoSelfUpdate::NotInstalled)},
        {"no executable known", std::nullopt, InstallMode::manual(NoSelfUpdate::Unknown)},
    };
    // The tavix files are never created, so the answer rests on the neighbour alone.
    for (const auto& c : cases) EXPECT_EQ(install_mode_of(c.executable), c.mode) << c.name;
    // The test program was never installed.
    ASSERT_TRUE(running_executable());
    EXPECT_TRUE(std::filesystem::exists(*running_executable()));
    EXPECT_EQ(install_mode(), InstallMode::manual(NoSelfUpdate::NotInstalled));
}

TEST(InstallerLaunchTest, TheCleanUpRemovesOnlyEarlierInstallersByTheirExactName) {
    const TempDir folder;
    // Only the first name matches. The others differ by a capital at the start, a capital
    // extension, a further suffix or another prefix, so a loose or case-blind match would delete
    // one of them.
    for (const char* name : {"tavix-update-1.exe", "Tavix-update-2.exe", "tavix-update-3.EXE",
                             "tavix-update-4.exe.tmp", "other.exe"})
        write_text(folder / name, "x");
    remove_earlier_installers(folder.path());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"Tavix-update-2.exe", "other.exe", "tavix-update-3.EXE",
                                              "tavix-update-4.exe.tmp"}));
    remove_earlier_installers(folder / "missing");  // nothing to list: nothing happens
}

TEST(InstallerLaunchTest, EachLaunchWritesAPrivateNewFileStartsItWithItsArgumentsAndRemovesTheLastOne) {
    const TempDir folder;
    const auto record = folder / "record";
    // $0 is the path the script was started by, which tells the test the name the launch chose.
    const std::string script = "#!/bin/sh\necho \"$0\" \"$@\" > '" + record.string() + "'\n";
    std::vector<std::filesystem::path> started;
    for (int launch = 0; launch < 2; ++launch) {
        ASSERT_TRUE(launch_installer_in(folder.path(), script));
        int status = 0;
        // Once the script is reaped it has finished writing, so the record is complete; reaping
        // also leaves no child for a later waitpid(-1) to pick up.
        ASSERT_GT(::waitpid(-1, &status, 0), 0);
        const std::string line = test_support::read_text(record);
        ASSERT_TRUE(line.ends_with(" /P /R /NS\n")) << line;
        // Cutting the 11 characters of arguments and line break leaves $0, the installer's path.
        started.emplace_back(line.substr(0, line.size() - std::string_view(" /P /R /NS\n").size()));
    }
    ASSERT_NE(started[0], started[1]);
    // The second launch has cleared away the first one's file; its own must stay.
    EXPECT_FALSE(std::filesystem::exists(started[0]));
    ASSERT_TRUE(std::filesystem::exists(started[1]));
    const std::string name = started[1].filename().string();
    ASSERT_TRUE(name.starts_with("tavix-update-") && name.ends_with(".exe")) << name;
    // The prefix is 13 characters long and a UUID 36, so this cuts out what stands before .exe.
    const std::string id = name.substr(13, 36);
    EXPECT_EQ(base::parse_uuid(id), id);
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(test_support::read_text(started[1]), script);
    struct stat info{};
    ASSERT_EQ(::stat(started[1].c_str(), &info), 0);
    // The mask drops the file type bits; 0700 lets the owner alone read, write and run the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The installer outlives the program: it must hold none of its descriptors, even those opened without
// close-on-exec (by a library, or inherited from the program's starter).
TEST(InstallerLaunchTest, TheInstallerHoldsNoneOfTheProgramsDescriptors) {
    const TempDir folder;
    const platform::testing::StrayDescriptors stray;
    ASSERT_TRUE(stray.open());
    // Taken after the strays are opened, so that they are in the list to compare with.
    const auto ours = platform::testing::StrayDescriptors::held();

    // `ls` runs in a pipeline, as the script's child, so it lists the shell's descriptors as the
    // installer got them (a plain redirection would be made in the shell itself).
    const auto record = folder / "record";
    ASSERT_TRUE(launch_installer_in(folder.path(),
                                    "#!/bin/sh\nls -l /proc/$$/fd | cat > '" + record.string() + "'\n"));
    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    platform::testing::expect_none_of_ours(
        platform::testing::descriptors_listed(test_support::read_text(record)), ours, "installer");
}

// The shared temporary folder lets anyone place a name first: a file of theirs, a link to a file of the
// user's, a link to where nothing is yet. None is opened, and each stays as it was.
TEST(InstallerLaunchTest, ANamePlacedAtTheInstallersPathIsNeverWritten) {
    const TempDir folder;
    const auto path = folder / "tavix-update-placed.exe";
    const auto users_file = folder / "users-file";
    const auto nothing_yet = folder / "nothing-yet";
    const struct {
        const char* what;
        std::optional<std::filesystem::path> link_to;  // none: a regular file
    } cases[] = {
        {"a file", std::nullopt}, {"a link to a file", users_file}, {"a link to nothing", nothing_yet}};
    for (const auto& c : cases) {
        // Removes the link itself, not what it points to; users_file is then written afresh, so no
        // round depends on the one before.
        std::filesystem::remove(path);
        write_text(users_file, "the user's own");
        if (c.link_to) {
            std::filesystem::create_symlink(*c.link_to, path);
        } else {
            write_text(path, "someone else's");
        }
        const auto written = write_new_installer(path, "#!/bin/sh\necho installed\n");
        ASSERT_FALSE(written) << c.what;
        EXPECT_EQ(written.error().text, "writing " + path.string()) << c.what;
        ASSERT_NE(written.error().cause, nullptr) << c.what;
        // EEXIST is what an exclusive create gives for a name already taken, even by a link to
        // nothing; a plain create would follow that link and make nothing_yet.
        EXPECT_EQ(written.error().cause->text, base::system_error(EEXIST).text) << c.what;
        EXPECT_EQ(test_support::read_text(users_file), "the user's own") << c.what;
        EXPECT_FALSE(std::filesystem::exists(nothing_yet)) << c.what;
        if (c.link_to) {
            EXPECT_EQ(std::filesystem::read_symlink(path), *c.link_to) << c.what;
        } else {
            EXPECT_EQ(test_support::read_text(path), "someone else's") << c.what;
        }
    }
}

TEST(InstallerLaunchTest, AFolderThatCannotBeWrittenFailsNamingTheFile) {
    const TempDir folder;
    const auto missing = folder / "missing";
    const auto launched = launch_installer_in(missing, "x");
    ASSERT_FALSE(launched);
    // The file name holds a new id, so only the part before the id can be compared.
    EXPECT_TRUE(launched.error().text.starts_with("writing " + (missing / "tavix-update-").string()))
        << launched.error().text;
    ASSERT_NE(launched.error().cause, nullptr);
    EXPECT_EQ(launched.error().cause->text, base::system_error(ENOENT).text);
}

}  // namespace
}  // namespace platform::updates
