/*
 * Checks how a crash report is built, written as JSON and read back. The first tests cover
 * building: hiding the home folder, capping long texts, repairing invalid UTF-8 and turning walked
 * addresses into module and offset. The JSON tests then fix the exact pretty and compact output,
 * list the forms the reader accepts and refuses, and close with a round trip. They share two
 * sources of data: a filled report for the writer and a text template, spliced per case, for the
 * reader.
 */
#include "platform/crash/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::crash {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The home folder is the one field that varies, since the scrubbing tests depend on it. It is
// optional so that "not known" and "known but empty" can both be tried.
AppInfo app_with_home(std::optional<std::string> home) {
    return AppInfo{
        .version = "0.2.0", .build = "Qt 6.4.2, release", .os = "Debian GNU/Linux 12", .home = home};
}

// This is 2024-05-01T12:30:05Z, a whole second, so the formatted time carries no fraction.
const auto kTime = std::chrono::system_clock::time_point{} + std::chrono::seconds{1714566605};

TEST(ScrubHomeTest, HidesTheHomeFolderInBothSlashFormsIgnoringAsciiCase) {
    struct Case {
        const char* name;
        std::optional<std::string> home;
        std::string text;
        std::string expected;
    };
    // The match is on plain text, not on path components: "C:\Users\demo" is also found at the
    // start of "C:\Users\demo2", which leaves "~2". Text after the match keeps its own slashes and
    // letter case, and every occurrence is replaced, as the posix case shows with two. Without a
    // usable home the text passes through unchanged.
    const Case cases[] = {
        {"other letter case", "C:\\Users\\Demo", "c:\\users\\demo\\src\\main:3:1", "~\\src\\main:3:1"},
        {"forward slashes", "C:\\Users\\Demo", "C:/Users/Demo/src", "~/src"},
        {"no path boundary", "C:\\Users\\demo", "C:\\Users\\demo2\\x", "~2\\x"},
        {"posix home", "/home/ana", "at /home/ana/src/x.cpp and /HOME/ANA", "at ~/src/x.cpp and ~"},
        {"no home known", std::nullopt, "/home/ana/x", "/home/ana/x"},
        {"empty home", "", "/home/ana/x", "/home/ana/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(scrub_home(app_with_home(c.home), c.text), c.expected) << c.name;
}

TEST(CrashReportTest, MakeFillsTheFixedTextsCapsAndScrubs) {
    AppInfo app = app_with_home("/home/ana");
    // One character over the cap of 32. The ellipsis counts towards the cap, so 31 nines remain in
    // front of it.
    app.version = std::string(33, '9');
    // The home folder appears in module, symbol and file, yet only module and file are expected to
    // be scrubbed. The second frame is empty and must be kept as an empty frame, not dropped.
    const std::vector<Frame> frames{
        {.module = "/home/ana/lib/libx.so",
         .offset = "0x1f",
         .symbol = "run(/home/ana)",
         .file = "/home/ana/x.cpp:4"},
        {},
    };
    const CrashReport report = CrashReport::make(app, "panic", kTime, "worker /home/ana",
                                                 "boom in /home/ana/x", std::nullopt, frames);

    // The fixed 4 and the [89ab] digit are the version and variant marks of a random (version 4)
    // UUID.
    EXPECT_THAT(report.id,
                MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    // The same app, kind and time still give a new id, so two reports from one moment do not share
    // a file name.
    EXPECT_NE(CrashReport::make(app, "panic", kTime, "", "", std::nullopt, {}).id, report.id);
    EXPECT_EQ(report.schema, 1u);
    EXPECT_EQ(report.time, "2024-05-01T12:30:05Z");
    EXPECT_EQ(report.kind, "panic");
    EXPECT_EQ(report.app, "com.penvor.tavix");
    EXPECT_EQ(report.version, std::string(31, '9') + "\xE2\x80\xA6");
    EXPECT_EQ(report.build, "Qt 6.4.2, release");
    EXPECT_EQ(report.os_version, "Debian GNU/Linux 12");
    // These two depend on the machine the test is built for, so they only have to be filled.
    EXPECT_FALSE(report.os.empty());
    EXPECT_FALSE(report.arch.empty());
    EXPECT_EQ(report.thread, "worker /home/ana");  // thread names are never scrubbed
    EXPECT_EQ(report.message, "boom in ~/x");
    EXPECT_EQ(report.location, std::nullopt);
    ASSERT_EQ(report.frames.size(), 2u);
    EXPECT_EQ(
        report.frames[0],
        (Frame{
            .module = "~/lib/libx.so", .offset = "0x1f", .symbol = "run(/home/ana)", .file = "~/x.cpp:4"}));
    EXPECT_EQ(report.frames[1], Frame{});
}

TEST(CrashReportTest, MakeScrubsBeforeCuttingAndRepairsInvalidUtf8) {
    const AppInfo app = app_with_home("/home/ana");
    // The length shows which step runs first. Scrubbing turns the 610 characters into "~/" plus
    // 600, and the cap of 512 then leaves "~/", 509 x and the ellipsis. Cutting first would have
    // left only 501 x after the scrub.
    const std::string location = "/home/ana/" + std::string(600, 'x');
    const CrashReport report = CrashReport::make(app, "panic", kTime, "t\xFF", "bad \xC3 byte", location,
                                                 {{.symbol = std::string(600, 's')}});
    // The byte C3 opens a two-byte sequence, but a space follows, so it is replaced by U+FFFD and
    // the space survives. FF can never occur in UTF-8 and is replaced the same way, which shows
    // that thread names are repaired even though they are not scrubbed.
    EXPECT_EQ(report.message, "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(report.thread, "t\xEF\xBF\xBD");
    EXPECT_EQ(*report.location, "~/" + std::string(509, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(*report.frames[0].symbol, std::string(511, 's') + "\xE2\x80\xA6");
    EXPECT_FALSE(report.to_json().empty());
}

TEST(CrashReportTest, NativeFramesKeepModuleAndOffsetOnlyWhereTheModuleIsKnown) {
    // The offset is the instruction minus the module's base: 0x5010 - 0x5000 gives "0x10", and an
    // instruction at the base itself gives "0x0". The module name is what follows the last slash
    // or backslash, whichever platform the path comes from. Without a module the frame stays
    // empty, so the bare address 0x1234 is not reported.
    const WalkedFrame walked[] = {
        {.instruction = 0x7f0000001234, .module = WalkedFrame::Module{"C:\\app\\tavix.exe", 0x7f0000000000}},
        {.instruction = 0x5010, .module = WalkedFrame::Module{"/usr/lib/libc.so.6", 0x5000}},
        {.instruction = 0x5000, .module = WalkedFrame::Module{"plain", 0x5000}},
        {.instruction = 0x1234, .module = std::nullopt},
    };
    const std::vector<Frame> expected{
        {.module = "tavix.exe", .offset = "0x1234"},
        {.module = "libc.so.6", .offset = "0x10"},
        {.module = "plain", .offset = "0x0"},
        {},
    };
    EXPECT_EQ(native_frames(walked), expected);
}

// Holds one of each thing the writer must handle: characters that need escaping, a non-ASCII
// letter, an absent location, a full frame and an empty one. The schema keeps its default of 1.
// Tests change their own copy, but the exact texts expected below depend on these values.
CrashReport sample_report() {
    CrashReport report;
    report.id = "0b6f6f3e-8f7a-4c1e-9a53-2f0d2c1b7e10";
    report.time = "2024-05-01T12:30:05.25Z";
    report.kind = "panic";
    report.app = "com.penvor.tavix";
    report.version = "0.2.0";
    report.build = "Qt 6.4.2, release";
    report.os = "linux";
    report.os_version = "Debian 12";
    report.arch = "x86_64";
    report.thread = "main";
    report.message = "quote \" slash \\ tab \t é";
    report.frames = {{.module = "tavix", .offset = "0x10", .symbol = "main", .file = "src/main.cpp:3"}, {}};
    return report;
}

TEST(CrashReportJsonTest, PrettyTextHasTheKeysInOrderAndNoFinalLineBreak) {
    // An absent location and absent frame members are written as null, not left out. The non-ASCII
    // letter goes out as it is, while quote, backslash and tab are escaped.
    const std::string expected = R"({
  "schema": 1,
  "id": "0b6f6f3e-8f7a-4c1e-9a53-2f0d2c1b7e10",
  "time": "2024-05-01T12:30:05.25Z",
  "kind": "panic",
  "app": "com.penvor.tavix",
  "version": "0.2.0",
  "build": "Qt 6.4.2, release",
  "os": "linux",
  "os_version": "Debian 12",
  "arch": "x86_64",
  "thread": "main",
  "message": "quote \" slash \\ tab \t é",
  "location": null,
  "frames": [
    {
      "module": "tavix",
      "offset": "0x10",
      "symbol": "main",
      "file": "src/main.cpp:3"
    },
    {
      "module": null,
      "offset": null,
      "symbol": null,
      "file": null
    }
  ]
})";
    EXPECT_EQ(sample_report().to_json(), expected);
}

TEST(CrashReportJsonTest, CompactTextLeavesOutAbsentKindAndWritesEmptyFrames) {
    CrashReport report = sample_report();
    // Kind is the exception among the optional members: when absent, its key disappears instead of
    // being written as null.
    report.kind.reset();
    report.location = "src/x.cpp:10:5";
    report.frames.clear();
    EXPECT_EQ(
        report.to_compact_json(),
        R"({"schema":1,"id":"0b6f6f3e-8f7a-4c1e-9a53-2f0d2c1b7e10","time":"2024-05-01T12:30:05.25Z",)"
        R"("app":"com.penvor.tavix","version":"0.2.0","build":"Qt 6.4.2, release","os":"linux",)"
        R"("os_version":"Debian 12","arch":"x86_64","thread":"main","message":"quote \" slash \\ tab \t é",)"
        R"("location":"src/x.cpp:10:5","frames":[]})");
    // An empty list stays on one line even in the pretty form.
    EXPECT_THAT(report.to_json(), HasSubstr("\"frames\": []\n}"));
}

// A valid report text: the given schema, an optional kind member placed before "app", and extra
// members after "frames".
std::string report_text(std::string_view schema, std::string_view kind_member, std::string_view tail) {
    // The pieces are pasted in unquoted and unchecked, which lets a case pass "-1" as the schema
    // or repeat a key. The kind member must therefore end with a comma and the tail must begin
    // with one. Location is not part of the template, so each plain use also checks that it may be
    // missing.
    std::string text = R"({"schema":)" + std::string(schema) + R"(,"id":"i","time":"t",)" +
                       std::string(kind_member) +
                       R"("app":"a","version":"v","build":"b","os":"o","os_version":"ov","arch":"x",)"
                       R"("thread":"th","message":"m","frames":[])" +
                       std::string(tail) + "}";
    return text;
}

TEST(CrashReportJsonTest, ReaderAcceptsTheDocumentedForms) {
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t schema;
        std::optional<std::string> kind;
        std::optional<std::string> location;
        std::size_t frames;
    };
    // A report may also be an array of its fourteen values in key order, with null for an absent
    // kind or location. Its frames may likewise be arrays of four: module, offset, symbol, file.
    const std::string array_form =
        R"(  [1,"i","t",null,"a","v","b","o","ov","x","th","m","src:1:2",[["m","0x1",null,null]]] )";
    // The schema number is not checked against a known version; anything up to 4294967295, the
    // largest 32-bit value, is read. Unknown keys are skipped whatever they hold. The frame case
    // swaps the template's only "[]" for a list with one frame.
    const Case cases[] = {
        {"kind absent", report_text("1", "", ""), 1, std::nullopt, std::nullopt, 0},
        {"kind null", report_text("1", R"("kind":null,)", ""), 1, std::nullopt, std::nullopt, 0},
        {"kind given", report_text("1", R"("kind":"native",)", ""), 1, "native", std::nullopt, 0},
        {"any schema", report_text("7", "", ""), 7, std::nullopt, std::nullopt, 0},
        {"largest schema", report_text("4294967295", "", ""), 4294967295u, std::nullopt, std::nullopt, 0},
        {"location and unknown array key", report_text("0", "", R"(,"location":"l","extra":[1,{"a":2}])"), 0,
         std::nullopt, "l", 0},
        {"fourteen values in order", array_form, 1, std::nullopt, "src:1:2", 1},
        {"frame with missing and null keys",
         report_text("1", "", "")
             .replace(report_text("1", "", "").find("[]"), 2, R"([{"offset":"0x2","file":null}])"),
         1, std::nullopt, std::nullopt, 1},
        {"whitespace around", " \t\r\n" + report_text("1", "", "") + "\n ", 1, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto report = CrashReport::from_json(c.text);
        // Stops the test here, because the lines below dereference the result.
        ASSERT_TRUE(report) << c.name << ": " << report.error().display();
        EXPECT_EQ(report->schema, c.schema) << c.name;
        EXPECT_EQ(report->kind, c.kind) << c.name;
        EXPECT_EQ(report->location, c.location) << c.name;
        EXPECT_EQ(report->frames.size(), c.frames) << c.name;
    }
}

TEST(CrashReportJsonTest, ReaderRefusesWhatBreaksARule) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The kind slot doubles as the place to slip in a second "id". The 12 erased characters are
    // exactly the frames member with its leading comma. 4294967296 is one more than 32 bits hold,
    // and the thirteen values are the array form without its frames.
    const Case cases[] = {
        {"duplicate key", report_text("1", R"("id":"again",)", ""), "duplicate field `id`"},
        {"missing id", R"({"schema":1})", "missing field `id`"},
        {"missing frames",
         report_text("1", "", "").replace(report_text("1", "", "").find(R"(,"frames":[])"), 12, ""),
         "missing field `frames`"},
        {"negative schema", report_text("-1", "", ""), "expected u32"},
        {"fractional schema", report_text("1.5", "", ""), "expected u32"},
        {"schema beyond 32 bits", report_text("4294967296", "", ""), "expected u32"},
        {"kind not a string", report_text("1", R"("kind":3,)", ""), "invalid type"},
        {"frames not an array", R"({"frames":{}})", "invalid type"},
        {"frame member not a string",
         report_text("1", "", "").replace(report_text("1", "", "").find("[]"), 2, R"([{"module":1}])"),
         "invalid type"},
        {"duplicate frame key",
         report_text("1", "", "")
             .replace(report_text("1", "", "").find("[]"), 2, R"([{"file":"a","file":"b"}])"),
         "duplicate field `file`"},
        {"thirteen values", R"([1,"i","t",null,"a","v","b","o","ov","x","th","m",null])",
         "invalid length 13, expected struct CrashReport with 14 elements"},
        {"shorter frame array",
         report_text("1", "", "").replace(report_text("1", "", "").find("[]"), 2, R"([["m"]])"),
         "invalid length 1, expected struct Frame with 4 elements"},
        {"wrong shape names the record", "true", "expected struct CrashReport"},
        {"trailing text", report_text("1", "", "") + " x", "trailing characters"},
        {"second value", report_text("1", "", "") + "{}", "trailing characters"},
        {"invalid utf-8",
         report_text("1", "", "").replace(report_text("1", "", "").find("\"m\""), 3, "\"\xC3\""), ""},
    };
    for (const auto& c : cases) {
        const auto report = CrashReport::from_json(c.text);
        ASSERT_FALSE(report) << c.name;
        EXPECT_THAT(report.error().display(), HasSubstr(c.error)) << c.name;
    }
}

TEST(CrashReportJsonTest, WrittenReadAndWrittenAgainGivesTheSameText) {
    CrashReport report = sample_report();
    // A value other than the default, so a reader that ignored the schema would be noticed.
    report.schema = 7;
    // The order matters: the reset is permanent, so the round with a kind has to come first.
    for (const bool with_kind : {true, false}) {
        if (!with_kind) report.kind.reset();
        const std::string text = report.to_json();
        const auto read = CrashReport::from_json(text);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(*read, report);
        EXPECT_EQ(read->to_json(), text);
        EXPECT_EQ(CrashReport::from_json(report.to_compact_json()), read);
    }
}

}  // namespace
}  // namespace platform::crash
