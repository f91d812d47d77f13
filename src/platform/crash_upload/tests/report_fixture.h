/*
 * Builds a ready-made crash report with one stack frame and a source location, so that upload
 * tests need to choose just a message and, where it matters, a version.
 */
#pragma once

#include <chrono>
#include <string>

#include "platform/crash/report.h"

namespace platform::crash_upload::testing {

// A panic report written by the program version `version`.
inline platform::crash::CrashReport panic_report(const std::string& message,
                                                 const std::string& version = "0.2.0") {
    const auto app = platform::AppInfo::create(version, "test build");
    return platform::crash::CrashReport::make(app, "panic", std::chrono::system_clock::now(), "main", message,
                                              "src/x.cpp:10:5", {{"tavix", "0x1f", "run", "src/x.cpp:10"}});
}

}  // namespace platform::crash_upload::testing
