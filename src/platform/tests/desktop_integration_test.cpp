/*
 * Checks the files that tie the app into a Linux desktop: the entry that handles a URL scheme, the
 * default in mimeapps.list, and the autostart entry behind the login item. environment_in points
 * the home and XDG variables into a temporary folder, so the calls under test write there and not
 * in the real profile. The tests then read the files back, repeat calls to see that they settle,
 * or put a plain file where a folder is needed to force an error.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/desktop_entry.h"
#include "platform/link_scheme.h"
#include "platform/login_item.h"
#include "test_support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

UserEnvironment environment_in(const fs::path& root, std::map<std::string, std::string> extra = {}) {
    // emplace keeps a key that is already there, so a value passed in `extra` wins over these
    // defaults.
    extra.emplace("HOME", (root / "home").string());
    extra.emplace("XDG_DATA_HOME", (root / "data").string());
    extra.emplace("XDG_CONFIG_HOME", (root / "config").string());
    extra.emplace("XDG_CONFIG_DIRS", (root / "etc-xdg").string());
    return UserEnvironment{
        .variable = [extra](std::string_view name) -> std::optional<std::string> {
            const auto it = extra.find(std::string(name));
            return it == extra.end() ? std::nullopt : std::optional(it->second);
        },
        .passwd_home = [] { return std::nullopt; },
    };
}

TEST(DesktopIntegrationTest, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    struct Case {
        std::string path;
        std::string quoted;
    };
    // Two layers of escaping add up. A double quote in the path first gets one backslash as a
    // quoted argument, then that backslash is doubled as part of a desktop entry string, so two
    // stand before the quote; a backslash in the path ends up as four. A percent sign is doubled
    // because a single one starts a field code such as %u.
    const Case cases[] = {
        {"/opt/Tavix App/tavix", "\"/opt/Tavix App/tavix\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a`b$c", "\"/a\\\\`b\\\\$c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
        {"/ç/tavix", "\"/ç/tavix\""},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::quote_exec_argument(c.path).value(), c.quoted) << c.path;
    // A line feed would end the Exec line early, so such a path is refused.
    EXPECT_FALSE(desktop::quote_exec_argument("/a\nb"));
}

TEST(DesktopIntegrationTest, MimeappsEditingKeepsEveryOtherLine) {
    EXPECT_EQ(desktop::set_default_application("", "x-scheme-handler/tavix", "t.desktop"),
              "[Default Applications]\nx-scheme-handler/tavix=t.desktop\n");
    // The key already exists here, so its value changes in place and the order of the lines stays.
    const std::string existing =
        "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n"
        "x-scheme-handler/tavix=old.desktop\ntext/html=web.desktop\n";
    EXPECT_EQ(desktop::set_default_application(existing, "x-scheme-handler/tavix", "t.desktop"),
              "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/tavix=t.desktop\ntext/html=web.desktop\n");
    // A new key goes to the end of its own group, before [Other]; appended to the file it would
    // belong to the wrong group.
    EXPECT_EQ(
        desktop::set_default_application("[Default Applications]\ntext/html=w.desktop\n[Other]\na=b\n",
                                         "x-scheme-handler/tavix", "t.desktop"),
        "[Default Applications]\ntext/html=w.desktop\nx-scheme-handler/tavix=t.desktop\n[Other]\na=b\n");
}

TEST(DesktopIntegrationTest, RegisteringTheSchemeWritesTheEntryAndTheDefaultTwiceAlike) {
    test_support::TempDir root;
    const auto environment = environment_in(root.path());
    // A default for another type is already set, and registering must leave it alone.
    test_support::write_text(root / "config" / "mimeapps.list",
                             "[Default Applications]\ntext/html=w.desktop\n");
    ASSERT_TRUE(register_url_scheme("tavix", "Tavix", "/opt/Tavix App/tavix", environment));
    const fs::path entry = root / "data" / "applications" / "com.penvor.tavix-tavix.desktop";
    const std::string first = test_support::read_text(entry);
    EXPECT_NE(first.find("Exec=\"/opt/Tavix App/tavix\" %u\n"), std::string::npos);
    EXPECT_NE(first.find("MimeType=x-scheme-handler/tavix;\n"), std::string::npos);
    // Registering again must neither change the entry nor add a second default line.
    ASSERT_TRUE(register_url_scheme("tavix", "Tavix", "/opt/Tavix App/tavix", environment));
    EXPECT_EQ(test_support::read_text(entry), first);
    EXPECT_EQ(test_support::read_text(root / "config" / "mimeapps.list"),
              "[Default "
              "Applications]\ntext/html=w.desktop\nx-scheme-handler/tavix=com.penvor.tavix-tavix.desktop\n");
}

TEST(DesktopIntegrationTest, AnUnwritableFolderNamesThePathAndWritesNothingBelowIt) {
    test_support::TempDir root;
    // With a plain file at this path, the applications folder below it cannot be created.
    test_support::write_text(root / "data", "a file where the folder should be");
    const auto result = register_url_scheme("tavix", "Tavix", "/x/tavix", environment_in(root.path()));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("could not write " + (root / "data").string()))
        << result.error().display();
    // The default must not be set when the entry failed, or it would name a handler that does not
    // exist.
    EXPECT_FALSE(fs::exists(root / "config" / "mimeapps.list"));
}

TEST(DesktopIntegrationTest, TheLoginItemSwitchesOnOnceAndOffTwice) {
    test_support::TempDir root;
    const auto environment = environment_in(root.path());
    const std::string exe = "/opt/Tavix App/tavix";
    EXPECT_FALSE(login_item::is_enabled(environment, exe).value());
    ASSERT_TRUE(login_item::set_enabled(true, environment, exe));
    // Repeating a switch, on here and off below, succeeds and leaves the state as it was.
    ASSERT_TRUE(login_item::set_enabled(true, environment, exe));
    EXPECT_TRUE(login_item::is_enabled(environment, exe).value());
    const fs::path file = root / "config" / "autostart" / "com.penvor.tavix.desktop";
    EXPECT_NE(test_support::read_text(file).find("Exec=\"/opt/Tavix App/tavix\" --minimized\n"),
              std::string::npos);
    ASSERT_TRUE(login_item::set_enabled(false, environment, exe));
    ASSERT_TRUE(login_item::set_enabled(false, environment, exe));
    EXPECT_FALSE(login_item::is_enabled(environment, exe).value());

    // A system-wide entry counts, unless the person's own entry hides it.
    test_support::write_text(root / "etc-xdg" / "autostart" / "com.penvor.tavix.desktop",
                             "[Desktop Entry]\nExec=tavix --minimized\n");
    // The person's own item was just switched off, so this answer can come only from the
    // system-wide folder.
    EXPECT_TRUE(login_item::is_enabled(environment, exe).value());
    // An entry of the same file name in the person's folder takes precedence over the system-wide
    // one, and Hidden=true makes it count as absent.
    test_support::write_text(file, "[Desktop Entry]\nHidden=true\n");
    EXPECT_FALSE(login_item::is_enabled(environment, exe).value());
}

TEST(DesktopIntegrationTest, LoginItemErrorsCarryTheOperation) {
    test_support::TempDir root;
    // The autostart folder would lie below this path, so adding the item has to fail.
    test_support::write_text(root / "config", "not a folder");
    const auto result = login_item::set_enabled(true, environment_in(root.path()), "/x/tavix");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("adding the login item: ")) << result.error().display();
}

}  // namespace
}  // namespace platform
