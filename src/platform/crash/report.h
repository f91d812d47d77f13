#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_error.h"
#include "platform/app_info.h"

namespace platform::crash {

// One stack frame of a report. Panic frames always carry `module` and `offset`;
// native frames carry those two or nothing.
struct Frame {
    std::optional<std::string> module;  // file name of the executable or library
    std::optional<std::string> offset;  // "0x…": distance from the module's load address
    std::optional<std::string> symbol;
    std::optional<std::string> file;  // "path:line", or the path alone

    // Caps every member and hides the home folder in `module` and `file`.
    [[nodiscard]] Frame sanitize(const AppInfo& app) const;

    friend bool operator==(const Frame&, const Frame&) = default;
};

// One recorded crash: the file format of the crashes folder, the details the
// crash prompt shows and the upload body. Members in the order of the JSON keys.
struct CrashReport {
    std::uint32_t schema = 1;
    std::string id;                   // random UUID, also the stem of the report's file name
    std::string time;                 // RFC 3339 UTC; empty when the moment has no such text
    std::optional<std::string> kind;  // "panic" or "native"; reports read back may have none
    std::string app;
    std::string version;
    std::string build;
    std::string os;
    std::string os_version;
    std::string arch;
    std::string thread;
    std::string message;
    std::optional<std::string> location;
    std::vector<Frame> frames;  // innermost first

    // A new report with a fresh id, every text made valid UTF-8, capped and, where it
    // may hold a path, with the home folder hidden.
    static CrashReport make(const AppInfo& app, std::string_view kind,
                            std::chrono::system_clock::time_point time, std::string_view thread,
                            std::string_view message, std::optional<std::string_view> location,
                            std::vector<Frame> frames);

    // Pretty JSON, two-space indent, no line break after the final brace; empty only
    // should the writer fail.
    [[nodiscard]] std::string to_json() const;
    // The same keys and values with no whitespace at all: the upload body.
    [[nodiscard]] std::string to_compact_json() const;
    // Reads a report file's text; anything off (duplicate key, missing field, wrong
    // type, trailing text) makes the whole report unreadable.
    static base::JsonResult<CrashReport> from_json(std::string_view text);

    friend bool operator==(const CrashReport&, const CrashReport&) = default;
};

using platform::kAppId;

// The text with every occurrence of the home folder, in its own form and with
// backslashes turned into slashes, replaced by "~" (A-Z compared without case).
// Without a known home folder the text is returned unchanged.
std::string scrub_home(const AppInfo& app, std::string_view text);

// The last component of a module path, after the last "/" or "\".
std::string_view module_file_name(std::string_view path);
// "0x" and the lower-case hex of `address - base`, without leading zeros.
std::string frame_offset(std::uint64_t address, std::uint64_t base);

// One frame of a thread walked in a minidump, as the minidump reader gives it.
struct WalkedFrame {
    struct Module {
        std::string code_file;
        std::uint64_t base_address = 0;
    };
    std::uint64_t instruction = 0;
    std::optional<Module> module;  // absent when the reader knows no module for the address
};

// The report frames of one walked thread, in the reader's order: module and offset
// where the module is known, nothing otherwise.
std::vector<Frame> native_frames(std::span<const WalkedFrame> frames);

}  // namespace platform::crash
