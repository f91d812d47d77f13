#pragma once

#include <optional>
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

// What the running instance answers a later launch: its main thread took the links (and came forward),
// or it is quitting, and the launch is to open a window of its own once it is gone.
enum class Answer { Taken, Quitting };

// The answer's line: "taken" or "quitting" and a line feed.
std::string render_answer_line(Answer answer);
// Exactly one of those lines, byte for byte; anything else is no answer.
std::optional<Answer> parse_answer(std::string_view line);

}  // namespace platform::instance
