#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "perf/scenario.h"

namespace platform {

// Width and height in logical pixels, from --window-size (both above 0).
struct WindowSize {
    float width = 0;
    float height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The parsed command line. Every field has a default, so no arguments is a valid run.
struct LaunchOptions {
    std::vector<std::string> links;  // arguments without a leading "-" that contain "://"
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> out;  // only in a benchmark run; defaults to bench-<scenario>.json
    std::optional<std::uint64_t> items;
    std::optional<perf::Scenario> bench;
    double speed = 3000.0;
    double seconds = 10.0;
    std::optional<WindowSize> window_size;
    std::optional<std::filesystem::path> screenshots;
    bool minimized = false;
    bool simulate_crash = false;
    bool simulate_native_crash = false;
    bool test_notification = false;
    bool register_url_scheme = false;
};

// Reads the arguments (without the program path) left to right; the first bad
// one ends the parse with a message such as "unknown option `--bogus`".
base::Result<LaunchOptions> parse_launch_options(const std::vector<std::string>& args);

}  // namespace platform
