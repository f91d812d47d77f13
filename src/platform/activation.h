#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json_error.h"

namespace platform::instance {

// The hand-over message of a later launch.
struct Activation {
    std::vector<std::string> urls;
    bool operator==(const Activation&) const = default;
};

// The one-line wire form: {"urls":[...]} and a line feed.
std::string render_activation_line(const Activation& activation);
// Reads one line's JSON as an Activation (an object with `urls`, or the bare list).
base::JsonResult<Activation> parse_activation(std::string_view line);

}  // namespace platform::instance
