/*
 * Checks the settings file both as text and on disk. The tables compare parse_settings and
 * settings_json with literal documents, which fixes the JSON that is accepted, the text that is
 * written and how errors read. load_settings and save_settings run in temporary folders: loading
 * falls back to the defaults and reports problems through the log, while saving returns its error
 * and leaves the earlier file in place. kDefaultFile spells out the defaults themselves, whereas
 * expected records start from Settings{} and would follow a changed default.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

#include "platform/log_capture.h"
#include "platform/tests/folder_names.h"
#include "test_support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using log::Level;

// The exact text of a saved default record: two spaces a level, keys in this order, an empty list
// on one line and no newline after the last brace. A change of default, key or layout has to
// change this text too.
constexpr std::string_view kDefaultFile = R"({
  "theme": "system",
  "locale": null,
  "show_performance_hud": false,
  "close_to_tray": false,
  "crash_reports": "ask",
  "show_in_stream": false,
  "sounds": {
    "muted": false,
    "muted_families": []
  },
  "noise_suppression": true
})";

Settings with(const std::function<void(Settings&)>& change) {
    Settings settings;
    change(settings);
    return settings;
}

TEST(SettingsTest, TheDefaultRecordSavesAsTheSample) {
    test_support::TempDir temp;
    const fs::path path = temp / "config" / "settings.json";
    // The config folder does not exist yet, so the save has to create it. The listing below shows
    // that no temporary file stays behind.
    ASSERT_TRUE(save_settings(path, Settings{}));
    EXPECT_EQ(test_support::read_text(path), kDefaultFile);
    EXPECT_EQ(names_in(temp / "config"), std::vector<std::string>{"settings.json"});
}

TEST(SettingsTest, EveryFieldIsWrittenInOrderAndReadsBack) {
    const Settings settings = with([](Settings& s) {
        // Each field gets a value other than its default, so one that is not written or not read
        // back makes a comparison fail.
        s.theme = ThemeSetting::Dark;
        s.locale = "en-GB \"q\" \\ \n\x01 ção";
        s.show_performance_hud = true;
        s.close_to_tray = true;
        s.crash_reports = CrashReportConsent::Never;
        s.show_in_stream = true;
        s.sounds.muted = true;
        // Families are written sorted, not in the order given here, so `chamada` precedes `sala`
        // in the text.
        s.sounds.muted_families = {"sala", "chamada"};
        s.noise_suppression = false;
    });
    const std::string text = settings_json(settings);
    EXPECT_EQ(text, R"({
  "theme": "dark",
  "locale": "en-GB \"q\" \\ \n\u0001 ção",
  "show_performance_hud": true,
  "close_to_tray": true,
  "crash_reports": "never",
  "show_in_stream": true,
  "sounds": {
    "muted": true,
    "muted_families": [
      "chamada",
      "sala"
    ]
  },
  "noise_suppression": false
})");
    EXPECT_EQ(parse_settings(text), settings);
}

TEST(SettingsTest, DocumentsGiveTheirRecordOrAreInvalid) {
    // A row with a record must parse to exactly that record. Absent keys keep their defaults and
    // unknown keys are skipped, but a skipped value must still be well-formed: `null` passes and
    // `tru` does not. Null is accepted for the locale, yet refused for the theme, a bool, the
    // sounds and the families. A repeated known key is an error even when both values agree.
    const struct {
        std::string name;
        std::string text;
        std::optional<Settings> record;  // none: invalid
        // Left empty, it is found in any message, so such a row checks the failure and its
        // position but not the wording.
        std::string error_part = {};
    } cases[] = {
        {"empty object", "{}", Settings{}},
        {"whitespace around", " \t\r\n{}\n\n  ", Settings{}},
        {"only theme", R"({"theme": "dark"})", with([](Settings& s) { s.theme = ThemeSetting::Dark; })},
        {"locale null", R"({"locale": null})", Settings{}},
        {"another locale kept", R"({"locale": "en-GB"})", with([](Settings& s) { s.locale = "en-GB"; })},
        {"empty locale kept", R"({"locale": ""})", with([](Settings& s) { s.locale = ""; })},
        {"families collapse into a set", R"({"sounds": {"muted_families": ["sala", "sala", "chamada"]}})",
         with([](Settings& s) { s.sounds.muted_families = {"chamada", "sala"}; })},
        {"sounds partly given", R"({"sounds": {"muted": true}})",
         with([](Settings& s) { s.sounds.muted = true; })},
        {"unknown keys skipped",
         R"({"volume": {"a": [1, 2.5e3, null]}, "sounds": {"x": 1}, "close_to_tray": true})",
         with([](Settings& s) { s.close_to_tray = true; })},
        {"enum object forms", R"({"theme": {"light": null}, "crash_reports": {"always": null}})",
         with([](Settings& s) {
             // An enum may also be an object whose one key is the variant and whose value is null;
             // with 1 in place of null it is refused.
             s.theme = ThemeSetting::Light;
             s.crash_reports = CrashReportConsent::Always;
         })},
        {"short array form", R"(["dark", "pt-BR"])", with([](Settings& s) {
             // An array gives the fields by position, in the order of the written file. Two
             // entries set the theme and the locale, and the other six fields keep their defaults.
             s.theme = ThemeSetting::Dark;
             s.locale = "pt-BR";
         })},
        {"full array form", R"(["light", null, true, false, "never", true, [true, ["x"]], false])",
         with([](Settings& s) {
             // All eight places are filled: null leaves the locale unset, the false in fourth
             // place equals the default of close_to_tray, and sounds is itself an array of its two
             // fields. A ninth entry is refused further down as trailing characters.
             s.theme = ThemeSetting::Light;
             s.show_performance_hud = true;
             s.crash_reports = CrashReportConsent::Never;
             s.show_in_stream = true;
             s.sounds = {true, {"x"}};
             s.noise_suppression = false;
         })},
        {"empty array form", "[]", Settings{}},
        {"empty file", "", std::nullopt, "EOF while parsing a value"},
        {"only whitespace", " \n ", std::nullopt, "EOF while parsing a value"},
        {"capitalised theme", R"({"theme": "Dark", "close_to_tray": true})", std::nullopt,
         "unknown variant `Dark`"},
        {"unknown consent", R"({"crash_reports": "sometimes"})", std::nullopt, "unknown variant `sometimes`"},
        {"theme as number", R"({"theme": 1})", std::nullopt},
        {"theme null", R"({"theme": null})", std::nullopt},
        {"enum object with a value", R"({"theme": {"light": 1}})", std::nullopt},
        {"bool as number", R"({"show_in_stream": 1})", std::nullopt, "invalid type"},
        {"bool as string", R"({"show_in_stream": "true"})", std::nullopt, "invalid type"},
        {"bool as null", R"({"noise_suppression": null})", std::nullopt},
        {"locale as number", R"({"locale": 5})", std::nullopt, "invalid type"},
        {"sounds null", R"({"sounds": null})", std::nullopt},
        {"families null", R"({"sounds": {"muted_families": null}})", std::nullopt},
        {"family not a string", R"({"sounds": {"muted_families": ["a", 1]}})", std::nullopt},
        {"sounds key twice", R"({"sounds": {"muted": true, "muted": false}})", std::nullopt,
         "duplicate field `muted`"},
        {"key twice", R"({"theme": "dark", "theme": "dark"})", std::nullopt, "duplicate field `theme`"},
        {"byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
        {"trailing text", "{} x", std::nullopt, "trailing characters"},
        {"two objects", "{}{}", std::nullopt, "trailing characters"},
        {"trailing comma", R"({"theme": "dark",})", std::nullopt},
        {"comment", "{} // note", std::nullopt},
        {"unknown key with a malformed value", R"({"volume": tru, "theme": "dark"})", std::nullopt},
        {"root is no object", "true", std::nullopt},
        {"root null", "null", std::nullopt},
        {"array form too long", R"(["light", null, true, false, "never", true, [true, []], false, 1])",
         std::nullopt, "trailing characters"},
        {"keys compared exactly", R"({"Theme": "dark", "theme ": 1})", Settings{}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_settings(c.text);
        if (c.record) {
            ASSERT_TRUE(parsed) << c.name << ": " << parsed.error().display();
            EXPECT_EQ(*parsed, *c.record) << c.name;
        } else {
            ASSERT_FALSE(parsed) << c.name;
            EXPECT_TRUE(parsed.error().display().contains(c.error_part))
                << c.name << ": " << parsed.error().display();
            // Each refused text has to say where it failed, even the empty file.
            EXPECT_TRUE(parsed.error().display().contains(" at line "))
                << c.name << ": " << parsed.error().display();
        }
    }
}

TEST(SettingsTest, LoadingWarnsForAnythingButAMissingFile) {
    // A missing file gives the defaults in silence; one that cannot be read or parsed gives them
    // with a single warning. In the invalid row a good `theme` comes before the fault, yet the
    // result is the plain defaults, so nothing of a bad file is kept.
    const struct {
        std::string name;
        std::function<void(const fs::path&)> prepare;
        Settings expected;
        std::string warning;  // empty: none
    } cases[] = {
        {"missing file", [](const fs::path&) {}, Settings{}, ""},
        {"valid file", [](const fs::path& p) { test_support::write_text(p, R"({"theme": "light"})"); },
         with([](Settings& s) { s.theme = ThemeSetting::Light; }), ""},
        {"invalid file",
         [](const fs::path& p) { test_support::write_text(p, R"({"theme": "light", "x": })"); }, Settings{},
         "settings file is invalid; using defaults"},
        {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }, Settings{},
         "settings file is unreadable; using defaults"},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        const fs::path path = temp / "settings.json";
        c.prepare(path);
        log::Capture capture;
        EXPECT_EQ(load_settings(path), c.expected) << c.name;
        const auto events = capture.events();
        if (c.warning.empty()) {
            EXPECT_TRUE(events.empty()) << c.name;
            // Loading must not create the file: of these two rows, it exists afterwards just in
            // the one that wrote it.
            EXPECT_EQ(fs::exists(path), c.name != "missing file") << c.name;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].level, Level::Warn);
        EXPECT_EQ(events[0].target, "platform::settings");
        EXPECT_EQ(events[0].message, c.warning);
        EXPECT_EQ(events[0].field("path"), path.string());
        EXPECT_FALSE(events[0].field("error").value_or("").empty()) << c.name;
    }
}

TEST(SettingsTest, AnInvalidFileIsLeftUntilTheNextSave) {
    test_support::TempDir temp;
    const fs::path path = temp / "settings.json";
    test_support::write_text(path, R"({"theme": "Dark"})");
    log::Capture capture;
    EXPECT_EQ(load_settings(path), Settings{});
    EXPECT_EQ(test_support::read_text(path), R"({"theme": "Dark"})");
    // Column 16, counted from 1, is the closing quote of `Dark`.
    EXPECT_EQ(capture.events()[0].field("error"),
              "unknown variant `Dark`, expected one of `system`, `light`, `dark` at line 1 column 16");
}

TEST(SettingsTest, AFailedSaveLeavesTheOldFileWhole) {
    // Each row breaks a different step: renaming onto a folder that is not empty, writing the
    // temporary, and creating a folder whose name a file already holds. error_start tells the
    // steps apart, so a save that fails at the wrong one is noticed.
    const struct {
        std::string name;
        std::function<void(const fs::path& path)> prepare;
        std::function<void()> during_save;
        std::function<void()> after_save;
        std::string error_start;
        std::function<void(const fs::path& path)> check;
    } cases[] = {
        {"the rename fails", [](const fs::path& path) { fs::create_directories(path / "inside"); }, [] {},
         [] {}, "renaming ", [](const fs::path& path) { EXPECT_TRUE(fs::is_directory(path / "inside")); }},
        {"the write fails", [](const fs::path& path) { test_support::write_text(path, "old contents"); },
         [] {
             // A file size limit makes the write of the temporary fail with EFBIG.
             ::signal(SIGXFSZ, SIG_IGN);
             // The default record needs more than this soft limit of 16 bytes. The hard limit is
             // left at infinity, since an unprivileged process could not raise it again. SIGXFSZ
             // is ignored because by default it would end the process before the write could
             // return its error.
             const rlimit small{16, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &none);
             ::signal(SIGXFSZ, SIG_DFL);
         },
         "writing ", [](const fs::path& path) { EXPECT_EQ(test_support::read_text(path), "old contents"); }},
        {"the folder cannot be made",
         [](const fs::path& path) { test_support::write_text(path.parent_path(), "x"); }, [] {}, [] {},
         "creating ", [](const fs::path&) {}},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        const fs::path path = temp / "config" / "settings.json";
        c.prepare(path);
        c.during_save();
        const auto saved = save_settings(path, Settings{});
        // Runs before the assertions: a failed ASSERT returns from the test and would leave the
        // size limit in force for the tests that follow.
        c.after_save();
        ASSERT_FALSE(saved) << c.name;
        EXPECT_TRUE(saved.error().display().starts_with(c.error_start))
            << c.name << ": " << saved.error().display();
        c.check(path);
        // In the last row `config` is a plain file with nothing to list. In the other two,
        // settings.json alone remains, so a failed save also removes its temporary.
        if (fs::is_directory(temp / "config")) {
            EXPECT_EQ(names_in(temp / "config"), std::vector<std::string>{"settings.json"}) << c.name;
        }
    }
}

TEST(SettingsTest, SavingLeavesAnotherWritersTemporaryAlone) {
    test_support::TempDir temp;
    const fs::path path = temp / "settings.json";
    // This file stands for another writer's work, so the save must neither write into it nor
    // remove it, and must leave no further file of its own.
    test_support::write_text(temp / "settings.json.tmp", "another process is writing");
    ASSERT_TRUE(save_settings(path, with([](Settings& s) { s.close_to_tray = true; })));
    EXPECT_EQ(test_support::read_text(temp / "settings.json.tmp"), "another process is writing");
    EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"settings.json", "settings.json.tmp"}));
    EXPECT_TRUE(load_settings(path).close_to_tray);
}

TEST(SettingsTest, ADeletedConfigFolderIsMadeAgain) {
    test_support::TempDir temp;
    const fs::path path = temp / "config" / "settings.json";
    ASSERT_TRUE(save_settings(path, Settings{}));
    // The folder disappears between two saves of one process, so creating it once at the start
    // would not be enough.
    fs::remove_all(temp / "config");
    ASSERT_TRUE(save_settings(path, with([](Settings& s) { s.locale = "en-GB"; })));
    EXPECT_EQ(load_settings(path).locale, "en-GB");
}

TEST(SettingsTest, EnumTextsAreTheFilesTexts) {
    // These must match the words in the JSON, where case counts: `Dark` is refused above.
    EXPECT_EQ(theme_setting_text(ThemeSetting::System), "system");
    EXPECT_EQ(theme_setting_text(ThemeSetting::Light), "light");
    EXPECT_EQ(theme_setting_text(ThemeSetting::Dark), "dark");
    EXPECT_EQ(crash_report_consent_text(CrashReportConsent::Ask), "ask");
    EXPECT_EQ(crash_report_consent_text(CrashReportConsent::Always), "always");
    EXPECT_EQ(crash_report_consent_text(CrashReportConsent::Never), "never");
}

}  // namespace
}  // namespace platform
