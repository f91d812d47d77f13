/*
 * Maps scenarios to their texts and back by searching one table, so both directions agree. A
 * scenario without a row gives an empty text, and an unknown text gives none.
 */
#include "perf/scenario.h"

#include <array>
#include <utility>

namespace perf {
namespace {

constexpr std::array<std::pair<Scenario, std::string_view>, 3> kTexts{{
    {Scenario::Startup, "startup"},
    {Scenario::Idle, "idle"},
    {Scenario::Scroll, "scroll"},
}};

}  // namespace

std::string_view scenario_text(Scenario scenario) {
    for (const auto& [value, text] : kTexts) {
        if (value == scenario) return text;
    }
    return {};
}

std::optional<Scenario> scenario_from_text(std::string_view text) {
    for (const auto& [value, name] : kTexts) {
        if (name == text) return value;
    }
    return std::nullopt;
}

}  // namespace perf
