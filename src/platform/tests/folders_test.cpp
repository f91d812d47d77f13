/*
 * Checks where the app keeps its config, data, logs and crashes, both under one given folder and
 * spread over the per-user XDG folders. The helper `environment` stands in for the process
 * environment and the passwd entry, so no test depends on who runs it. Each table row gives the
 * inputs and the full set of folders expected, and the error test covers the inputs from which no
 * complete set can be made.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <map>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Both values are captured by copy, so the result can be stored in a table and used after the
// arguments are gone. Without a second argument the passwd entry reports no home.
UserEnvironment environment(std::map<std::string, std::string> variables,
                            std::optional<std::string> passwd_home = std::nullopt) {
    return UserEnvironment{
        .variable = [variables](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            // An unset variable gives nullopt and one set to "" gives an empty string, so the
            // tests can tell the two apart.
            if (found == variables.end()) return std::nullopt;
            return found->second;
        },
        .passwd_home = [passwd_home] { return passwd_home; },
    };
}

TEST(FoldersTest, UnderAFolderAllFourLieDirectlyInIt) {
    const struct {
        fs::path home;
        fs::path config, data, logs, crashes;
    } cases[] = {
        {"/prof", "/prof/config", "/prof/data", "/prof/logs", "/prof/crashes"},
        {"/prof/", "/prof/config", "/prof/data", "/prof/logs", "/prof/crashes"},
        {"rel", "rel/config", "rel/data", "rel/logs", "rel/crashes"},
        {"./a/../B", "./a/../B/config", "./a/../B/data", "./a/../B/logs", "./a/../B/crashes"},
        {"", "config", "data", "logs", "crashes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Folders::under(c.home), (Folders{c.config, c.data, c.logs, c.crashes})) << c.home;
    }
}

TEST(FoldersTest, PerUserFoldersFollowTheXdgBaseFolders) {
    const struct {
        std::string name;
        UserEnvironment environment;
        Folders expected;
    } cases[] = {
        {"defaults under HOME", environment({{"HOME", "/home/u1"}}),
         Folders{"/home/u1/.config/Penvor/Tavix/config", "/home/u1/.local/share/Penvor/Tavix/data",
                 "/home/u1/.local/state/Penvor/Tavix/data/logs",
                 "/home/u1/.local/state/Penvor/Tavix/data/crashes"}},
        {"set variables win",
         environment({{"HOME", "/home/u1"},
                      {"XDG_CONFIG_HOME", "/c"},
                      {"XDG_DATA_HOME", "/d"},
                      {"XDG_STATE_HOME", "/s"}}),
         Folders{"/c/Penvor/Tavix/config", "/d/Penvor/Tavix/data", "/s/Penvor/Tavix/data/logs",
                 "/s/Penvor/Tavix/data/crashes"}},
        {"relative and empty variables are ignored",
         environment({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_DATA_HOME", ""}}),
         Folders{"/h/.config/Penvor/Tavix/config", "/h/.local/share/Penvor/Tavix/data",
                 "/h/.local/state/Penvor/Tavix/data/logs", "/h/.local/state/Penvor/Tavix/data/crashes"}},
        {"passwd entry when HOME is empty", environment({{"HOME", ""}}, "/pw"),
         Folders{"/pw/.config/Penvor/Tavix/config", "/pw/.local/share/Penvor/Tavix/data",
                 "/pw/.local/state/Penvor/Tavix/data/logs", "/pw/.local/state/Penvor/Tavix/data/crashes"}},
    };
    for (const auto& c : cases) {
        const auto folders = Folders::per_user(c.environment);
        // Stops before the dereference below, which needs a value.
        ASSERT_TRUE(folders) << c.name << ": " << folders.error().display();
        EXPECT_EQ(*folders, c.expected) << c.name;
    }
}

TEST(FoldersTest, NoHomeFolderIsAnError) {
    // An empty home counts as none, from HOME and from passwd alike. The last environment sets the
    // config and data folders, yet the state folder still needs a home to fall back on, so it
    // fails too.
    for (const auto& env : {environment({}), environment({{"HOME", ""}}, ""),
                            environment({{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}})}) {
        const auto folders = Folders::per_user(env);
        ASSERT_FALSE(folders);
        EXPECT_EQ(folders.error().display(), "the OS reported no home folder");
    }
}

// The file name is joined to the folder as given, so a relative folder gives a relative path.
TEST(FoldersTest, SettingsPathIsTheFileInTheConfigFolder) {
    EXPECT_EQ(settings_path("/prof/config"), fs::path("/prof/config/settings.json"));
    EXPECT_EQ(settings_path("rel/config"), fs::path("rel/config/settings.json"));
}

}  // namespace
}  // namespace platform
