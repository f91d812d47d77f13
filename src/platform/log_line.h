#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace platform::log {

// One event as one line of the log file, ending in a line feed:
//   2025-01-31T12:34:56.123456Z  WARN platform::settings: settings file is invalid; using defaults path=/x
//   error="…"
// Control characters anywhere are escaped and text values with blanks or
// quotes are quoted, so no outside text can start a line of its own.
std::string format_line(const Event& event);

// `text` in quotation marks, with quotes, backslashes and controls escaped.
std::string quote_text(std::string_view text);

// UTC time stamp with microseconds: "2025-01-31T12:34:56.123456Z".
std::string format_time(std::chrono::system_clock::time_point time);

}  // namespace platform::log
