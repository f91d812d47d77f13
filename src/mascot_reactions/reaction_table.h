#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_error.h"
#include "mascot_reactions/duration.h"

namespace mascot_reactions {

// One entry of the reactions file, field for field.
struct Reaction {
    std::string id;
    std::optional<std::string> gesture;
    std::optional<std::string> state;  // the after-state
    std::uint32_t priority = 0;
    Duration min_interval;  // zero: no limit
    Duration merge_window;  // zero: no merging
    std::string label;      // the designers' text; only its "{n}" matters here
    std::optional<std::string> label_many;
    std::optional<std::string> reduced_motion;  // the state shown while the cue is on show

    friend bool operator==(const Reaction&, const Reaction&) = default;
};

// Why a reactions file was refused.
struct ReactionsError {
    enum class Kind : std::uint8_t { NotReactions, Duplicate };
    Kind kind = Kind::NotReactions;
    base::JsonError json;  // NotReactions
    std::string id;        // Duplicate

    // "the file is not the kit's reactions: …" or "the reaction … is listed twice".
    [[nodiscard]] std::string display() const;
};

// The reactions file in memory; never changes after parsing.
struct ReactionTable {
    std::vector<Reaction> reactions;  // in file order, the order lookups scan
    Duration sleepy_after;
    Duration asleep_after;

    static std::expected<ReactionTable, ReactionsError> parse(std::string_view text);
    // The first reaction whose id equals `id` byte for byte.
    [[nodiscard]] const Reaction* find(std::string_view id) const;
};

// The reactions file compiled into the program.
std::string embedded_reactions_file();

}  // namespace mascot_reactions
