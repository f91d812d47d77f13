#pragma once

#include <optional>
#include <string_view>

namespace perf {

// A benchmark run, as named on the command line and in the default report name.
enum class Scenario { Startup, Idle, Scroll };

// "startup", "idle" or "scroll".
std::string_view scenario_text(Scenario scenario);
// The scenario whose text is exactly `text` (letter case counts), or none.
std::optional<Scenario> scenario_from_text(std::string_view text);

}  // namespace perf
