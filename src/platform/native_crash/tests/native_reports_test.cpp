/*
 * Checks the way from a minidump to a stored crash report. Several tests build a process snapshot
 * in memory, write it as dump bytes into a temporary folder and let native_report_from_minidump
 * convert what it finds there; the reports are then listed back from that folder and compared. One
 * test hands damaged bytes straight to the reader, and the last starts a helper program that
 * really crashes. Snapshots and folders are made anew for each use, so a case can change its own
 * without touching another.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/crash/report.h"
#include "platform/crash/store.h"
#include "platform/log_capture.h"
#include "platform/native_crash/minidump_reader.h"
#include "platform/native_crash/minidump_writer.h"
#include "platform/native_crash/native_crash.h"
#include "test_support/temp_dir.h"

extern char** environ;

namespace platform::native_crash {
namespace {

namespace fs = std::filesystem;
using log::Level;

// A frame's expected offset is its address less this base: 0x401234 reads back as 0x1234. The
// module ends at 0x410000 and the saved stack starts at 0x7ff000, so no stack address can pass for
// code.
constexpr std::uint64_t kCodeBase = 0x400000;
constexpr std::uint64_t kStackStart = 0x7ff000;

AppInfo app() {
    return AppInfo{"0.2.0", "test build", "Linux", std::nullopt};
}

// A small crash: one thread in the program's code, a frame-pointer chain of two callers.
ProcessSnapshot snapshot() {
    ProcessSnapshot s;
    s.time = 1765800000;
    s.crashing_thread = 77;
    // The fault address is not set here, which is why the reports built from this snapshot say "at
    // 0x0".
    s.exception_code = SIGSEGV;
    s.exception_flags = SEGV_MAPERR;
    s.modules = {{kCodeBase, 0x10000, "/opt/app/tavix"}};
    ThreadSnapshot thread;
    thread.id = 77;
    thread.name = "main";
    // The instruction pointer gives the innermost frame. The others come from following the frame
    // pointer through the saved stack, so rbp has to point into the bytes filled in below.
    thread.context.rip = kCodeBase + 0x1234;
    thread.context.rsp = kStackStart;
    thread.context.rbp = kStackStart + 0x20;
    thread.stack_start = kStackStart;
    thread.stack.assign(0x100, '\0');
    // Takes an offset into the saved stack, not an address: offset 0x20 is address 0x7ff020, where
    // rbp points.
    const auto put = [&](std::uint64_t at, std::uint64_t value) {
        std::memcpy(&thread.stack[at], &value, 8);
    };
    // Each link is a pair, the next frame pointer and, 8 bytes above it, the return address. From
    // rbp at 0x7ff020 the walk finds 0x402001 and the next pair at 0x7ff040, which holds 0x403001
    // and a zero pointer that ends the chain. With the instruction pointer that makes three
    // frames.
    put(0x20, kStackStart + 0x40);  // saved frame pointer
    put(0x28, kCodeBase + 0x2001);  // return into the caller
    put(0x40, 0);                   // the outermost frame
    put(0x48, kCodeBase + 0x3001);
    s.threads.push_back(thread);
    return s;
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Renames a stream in the directory to "unused", as a dump without it would read.
std::string without_stream(std::string bytes, std::uint32_t type) {
    // The header is copied out instead of cast in place, as the bytes of a string need not be
    // aligned for it.
    minidump::Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (std::uint32_t i = 0; i < header.stream_count; ++i) {
        const std::size_t at = header.stream_directory_rva + i * sizeof(minidump::Directory);
        std::uint32_t found = 0;
        std::memcpy(&found, bytes.data() + at, 4);
        // Only the type, the first four bytes of the entry, is cleared. The stream's data and the
        // other offsets stay put, so the rest of the dump remains readable.
        if (found == type) std::memset(bytes.data() + at, 0, 4);
    }
    return bytes;
}

std::vector<crash::CrashReport> reports_in(const fs::path& folder) {
    std::vector<crash::CrashReport> reports;
    for (const auto& stored : crash::list_crash_reports(folder)) reports.push_back(stored.report);
    return reports;
}

// Compares the extension as the standard library sees it: a file named just ".dmp" has none and is
// not counted.
std::size_t files_with(const fs::path& folder, std::string_view extension) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
    return count;
}

// The result counts saved reports, not files: three dumps go in and two reports come out. The text
// file is no minidump, yet it is deleted as well, after a single warning, so it cannot fail again
// at each start.
TEST(NativeReportsTest, EachMinidumpBecomesOneNativeReportAndIsDeleted) {
    test_support::TempDir folder;
    write_file(folder / "a.dmp", write_minidump(snapshot()));
    write_file(folder / "b.dmp", write_minidump(snapshot()));
    write_file(folder / "notes.dmp", "Notes on the crash of last Tuesday: it happened twice.");
    log::Capture log;
    EXPECT_EQ(native_report_from_minidump(folder.path(), app()), 2u);
    EXPECT_EQ(files_with(folder.path(), ".dmp"), 0u);
    const auto warnings = log.with_message(
        "could not read a minidump: parsing the minidump: not a minidump (no MDMP signature)");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, Level::Warn);
    EXPECT_EQ(warnings[0].target, "platform::native_crash");

    const auto reports = reports_in(folder.path());
    ASSERT_EQ(reports.size(), 2u);
    // Both dumps come from the same snapshot, so it does not matter which of the two reports is
    // listed first.
    const crash::CrashReport& report = reports[0];
    EXPECT_EQ(report.kind, "native");
    EXPECT_EQ(report.thread, "main");
    EXPECT_EQ(report.message, "SIGSEGV / SEGV_MAPERR at 0x0");
    EXPECT_EQ(report.time, "2025-12-15T12:00:00Z");
    EXPECT_FALSE(report.location);
    // Innermost frame first, then its callers, each as an offset from the module's base.
    const std::vector<crash::Frame> expected = {
        {"tavix", "0x1234", std::nullopt, std::nullopt},
        {"tavix", "0x2001", std::nullopt, std::nullopt},
        {"tavix", "0x3001", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(report.frames, expected);
}

TEST(NativeReportsTest, OnlyFilesEndingInLowerCaseDmpAreRead) {
    test_support::TempDir folder;
    // These names probe the edges of the match: another case, a name that is nothing but the
    // extension, and other extensions. The content is no minidump either, so only the name can be
    // what keeps a file from being read and deleted.
    for (const char* name : {"crash.DMP", ".dmp", "x.json", "y.tmp"}) write_file(folder / name, "kept");
    EXPECT_EQ(native_report_from_minidump(folder.path(), app()), 0u);
    for (const char* name : {"crash.DMP", ".dmp", "x.json", "y.tmp"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    // A folder that does not exist counts as one without dumps, not as an error.
    EXPECT_EQ(native_report_from_minidump(folder / "missing", app()), 0u);
}

// Each case removes or changes one thing and states what is still known. Without an exception
// there is no crashing thread to look up, so the name is "unknown" and there are no frames; with
// an exception but no matching thread, the message survives and the frames do not.
TEST(NativeReportsTest, WhatTheDumpLacksShowsInTheReport) {
    struct Case {
        const char* name;
        std::function<std::string()> dump;
        const char* thread;
        const char* message;
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"no exception", [] { return without_stream(write_minidump(snapshot()), minidump::kException); },
         "unknown", "a crash with no exception recorded", 0},
        {"unnamed thread",
         [] {
             auto s = snapshot();
             // Both ids change together, as a crashing id without its thread would be the next
             // case instead. With no name to show, the report falls back to the number.
             s.threads[0].id = s.crashing_thread = 4812;
             s.threads[0].name.clear();
             return write_minidump(s);
         },
         "thread 4812", "SIGSEGV / SEGV_MAPERR at 0x0", 3},
        {"crashing thread not in the list",
         [] {
             auto s = snapshot();
             s.crashing_thread = 5;
             return write_minidump(s);
         },
         "unknown", "SIGSEGV / SEGV_MAPERR at 0x0", 0},
        {"no thread names", [] { return without_stream(write_minidump(snapshot()), minidump::kThreadNames); },
         "thread 77", "SIGSEGV / SEGV_MAPERR at 0x0", 3},
        {"a fault address",
         [] {
             auto s = snapshot();
             s.exception_code = SIGBUS;
             s.exception_flags = BUS_ADRERR;
             s.exception_address = 0x7f00dead00;
             return write_minidump(s);
         },
         "main", "SIGBUS / BUS_ADRERR at 0x7f00dead00", 3},
        {"a stack saved far above its stack pointer",
         [] {
             auto s = snapshot();
             // The frame pointer, 0x7ff020, now lies far below the first saved byte, so the chain
             // cannot be followed and only the frame of the instruction pointer is left.
             // Subtracting the start from such an address would wrap around, which a bounds check
             // has to withstand.
             s.threads[0].stack_start = std::uint64_t{1} << 62;
             return write_minidump(s);
         },
         "main", "SIGSEGV / SEGV_MAPERR at 0x0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        write_file(folder / "x.dmp", c.dump());
        ASSERT_EQ(native_report_from_minidump(folder.path(), app()), 1u);
        const auto reports = reports_in(folder.path());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].thread, c.thread);
        EXPECT_EQ(reports[0].message, c.message);
        EXPECT_EQ(reports[0].frames.size(), c.frames);
    }
}

TEST(NativeReportsTest, AFrameOutsideEveryModuleHasNoMembers) {
    auto s = snapshot();
    // 0x10 is below the only module, which starts at 0x400000. The frame keeps its place in the
    // list but is equal to an empty one, so the position of its callers does not shift.
    s.threads[0].context.rip = 0x10;
    test_support::TempDir folder;
    write_file(folder / "x.dmp", write_minidump(s));
    ASSERT_EQ(native_report_from_minidump(folder.path(), app()), 1u);
    const auto reports = reports_in(folder.path());
    ASSERT_FALSE(reports.empty());
    ASSERT_FALSE(reports[0].frames.empty());
    EXPECT_EQ(reports[0].frames[0], crash::Frame{});
}

TEST(MinidumpReaderTest, DamagedDumpsGiveErrorsNotBadReads) {
    const std::string good = write_minidump(snapshot());
    // The untouched dump has to read well first; otherwise the failures below would prove nothing
    // about the damage.
    ASSERT_TRUE(read_minidump(good));
    minidump::Header header;
    std::memcpy(&header, good.data(), sizeof header);
    // Starts from the good bytes on each call, so every damaged dump differs from it in one 32-bit
    // field only.
    const auto with_u32 = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The two directory cases aim at arithmetic as well as bounds. With 12-byte entries, two of
    // them at 0xfffffff0 already end 8 bytes past 2^32, so a 32-bit sum would wrap to a small,
    // valid-looking offset. The half-length dump is matched by a shorter text, since where it
    // breaks depends on the layout.
    const std::vector<Case> cases = {
        {"empty", "", "the header lies outside the file"},
        {"cut in the header", good.substr(0, 20), "the header lies outside the file"},
        {"cut in the streams", good.substr(0, good.size() / 2), "lies outside the file"},
        {"directory far away", with_u32(offsetof(minidump::Header, stream_directory_rva), 0xfffffff0),
         "the stream directory lies outside the file"},
        {"too many streams", with_u32(offsetof(minidump::Header, stream_count), 0x10000000),
         "the stream directory lies outside the file"},
        {"wrong signature", with_u32(0, 0x12345678), "not a minidump (no MDMP signature)"},
        {"wrong version", with_u32(4, 0x1234), "an unknown minidump version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_minidump(c.bytes);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().display().find(c.error), std::string::npos) << read.error().display();
    }

    // A corrupted offset of every stream read, or count of every list, is caught.
    for (std::uint32_t i = 0; i < header.stream_count; ++i) {
        const std::size_t at = header.stream_directory_rva + i * sizeof(minidump::Directory);
        minidump::Directory entry;
        std::memcpy(&entry, good.data() + at, sizeof entry);
        const bool list = entry.stream_type == minidump::kThreadList ||
                          entry.stream_type == minidump::kThreadNames ||
                          entry.stream_type == minidump::kModuleList;
        // Streams of other types are passed over: nothing here requires damage in them to be
        // noticed.
        if (!list && entry.stream_type != minidump::kException) continue;
        SCOPED_TRACE(entry.stream_type);
        // The largest unsigned and the largest signed 32-bit values, so that neither a wrapping
        // sum nor a signed comparison lets one through.
        for (const std::uint32_t value : {0xffffffffu, 0x7fffffffu}) {
            EXPECT_FALSE(read_minidump(with_u32(at + offsetof(minidump::Directory, location.rva), value)));
            EXPECT_FALSE(
                read_minidump(with_u32(at + offsetof(minidump::Directory, location.data_size), value)));
            if (list) {
                // A list stream begins with its entry count, so writing at the stream's own offset
                // replaces that count. The exception stream has no count to damage.
                EXPECT_FALSE(read_minidump(with_u32(entry.location.rva, value)));
            }
        }
    }
}

TEST(NativeReportsTest, ADumpWhoseReportCannotBeSavedIsKeptForTheNextStart) {
    test_support::TempDir folder;
    write_file(folder / "x.dmp", write_minidump(snapshot()));
    log::Capture log;
    // Stands in for the function that saves a report, so the failure needs no full disk.
    const auto failing = [](const fs::path&, const crash::CrashReport&) -> base::Result<fs::path> {
        return std::unexpected(base::Error("No space left on device"));
    };
    EXPECT_EQ(native_report_from_minidump(folder.path(), app(), failing), 0u);
    EXPECT_TRUE(fs::exists(folder / "x.dmp"));
    const auto warnings = log.with_message("could not save a native crash report");
    ASSERT_EQ(warnings.size(), 1u);
    // The second call uses the default way of saving and finds the same dump again. Had the first
    // call deleted it, the crash would be lost.
    EXPECT_EQ(native_report_from_minidump(folder.path(), app()), 1u);
    EXPECT_FALSE(fs::exists(folder / "x.dmp"));
}

// The helper's own crashes, read back: the fault's text and the functions it ran in.
struct Symbol {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

// Finds a function's range in the helper through nm. The last matching line wins, and a name that
// is not found gives a zero range, which makes the range checks in the test fail instead of
// passing by chance.
Symbol symbol_of(const std::string& name) {
    const std::string command = std::string("nm -C -S --defined-only '") + TAVIX_CRASH_HELPER + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    Symbol found;
    std::array<char, 1024> line{};
    while (pipe != nullptr && std::fgets(line.data(), line.size(), pipe) != nullptr) {
        unsigned long long start = 0, size = 0;
        char type = 0;
        char text[900] = {};
        // A line counts only if address, size, type and name are all read. Clones are skipped
        // because they are split-off pieces of a function with a range of their own.
        if (std::sscanf(line.data(), "%llx %llx %c %899[^\n]", &start, &size, &type, text) == 4 &&
            std::string_view(text).find(name) != std::string_view::npos &&
            std::string_view(text).find("[clone") == std::string_view::npos) {
            found = {start, size};
        }
    }
    if (pipe != nullptr) ::pclose(pipe);
    return found;
}

std::uint64_t offset_value(const std::optional<std::string>& offset) {
    return offset ? std::stoull(*offset, nullptr, 16) : 0;
}

// Offsets in a report count from the module's load base, while nm prints link-time addresses. The
// two agree for a position-independent helper linked at zero, and the range checks rely on that.
TEST(NativeReportsTest, TheHelpersOwnCrashesReadBackWithTheirFunctions) {
    struct Case {
        const char* mode;
        const char* message_start;
    };
    const std::string helper_name = fs::path(TAVIX_CRASH_HELPER).filename().string();
    // Only the null write has a fault address known beforehand; for the other two the text is
    // compared up to "0x".
    for (const Case c : {Case{"segv", "SIGSEGV / SEGV_MAPERR at 0x0"}, Case{"abort", "SIGABRT at 0x"},
                         Case{"fpe", "SIGFPE / FPE_INTDIV at 0x"}}) {
        SCOPED_TRACE(c.mode);
        test_support::TempDir temp;
        fs::create_directories(temp / "run");
        std::vector<std::string> args = {TAVIX_CRASH_HELPER, "client", (temp / "crashes").string(),
                                         (temp / "run").string(), c.mode};
        // The pointers refer to the strings in args, which must stay unchanged until the spawn.
        // The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ::waitpid(pid, nullptr, 0);

        ASSERT_EQ(native_report_from_minidump(temp / "crashes", app()), 1u);
        const auto reports = reports_in(temp / "crashes");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].message.starts_with(c.message_start)) << reports[0].message;
        // Only this mode has its functions checked; an abort, for one, is raised inside the C
        // library.
        if (std::string_view(c.mode) != "segv") continue;
        ASSERT_GE(reports[0].frames.size(), 2u);
        const Symbol crashing = symbol_of("write_through_null");
        const Symbol caller = symbol_of("run_client");
        EXPECT_EQ(reports[0].frames[0].module, helper_name);
        const std::uint64_t at = offset_value(reports[0].frames[0].offset);
        EXPECT_GE(at, crashing.start);
        EXPECT_LT(at, crashing.start + crashing.size);
        EXPECT_EQ(reports[0].frames[1].module, helper_name);
        const std::uint64_t from = offset_value(reports[0].frames[1].offset);
        // A return address is the instruction after the call. It is therefore past the caller's
        // start, and may equal its end when the call is the last instruction, hence the bounds
        // differ from those of the crashing frame.
        EXPECT_GT(from, caller.start);
        EXPECT_LE(from, caller.start + caller.size);
    }
}

}  // namespace
}  // namespace platform::native_crash
