#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_error.h"
#include "sound_pack/raw_pack.h"
#include "sound_pack/side.h"
#include "sound_pack/variant_rng.h"

namespace sound_pack {

// Times of the selection rules: durations since the sound player started.
using Time = std::chrono::nanoseconds;

// One validated sound of the pack.
struct Sound {
    std::string id;
    std::string family;
    std::string category;
    std::uint32_t priority = 0;  // the smaller number wins a clash
    std::optional<std::string> announcement;
    std::map<Side, std::vector<std::string>> variants;  // never an empty list; Centre always there
    bool follows_tile = false;
    std::optional<std::chrono::nanoseconds> cycle;  // present only for a looping sound
    std::optional<std::string> long_session;        // id played instead once the session is long
};

// What `pick` lets through.
struct Selection {
    std::string id;
    std::string file;
    bool loops = false;

    bool operator==(const Selection&) const = default;
};

// Why a manifest gives no pack.
struct PackError {
    struct NotAPack {
        base::JsonError error;
    };
    struct Duplicate {
        std::string id;
    };
    struct NoFile {
        std::string id;
    };
    std::variant<NotAPack, Duplicate, NoFile> value;

    [[nodiscard]] std::string display() const;
};

// A family of the pack as the settings page lists it.
struct Family {
    std::string id;
    std::string label;

    bool operator==(const Family&) const = default;
};

// The sound pack: its validated sounds and rules, and the state the selection rules keep between requests.
class SoundPack {
public:
    static std::expected<SoundPack, PackError> parse(std::string_view manifest);

    // The file to play for a request of `id` on `side` at `now`, after every rule; records what passed.
    std::optional<Selection> pick(std::string_view id, Side side, Time now);
    // Whether the sound has a screen-reader announcement; no rule applies.
    [[nodiscard]] bool announcement(std::string_view id) const;
    [[nodiscard]] const Sound* find(std::string_view id) const;

    // Content, fixed by `parse`.
    std::vector<Sound> sounds;
    std::vector<Family> families;  // manifest order, then families only the sounds name
    std::optional<RawFormat> format;
    std::chrono::nanoseconds family_throttle{0};
    std::uint32_t long_session_after = 6;

    // Selection state; the player sets the first values, `pick` keeps it.
    std::optional<Time> quiet_until;
    std::optional<Time> last_played;
    std::uint32_t last_priority = 0;
    VariantRng rng;
    std::set<std::string> muted_families;
    std::map<std::string, Time, std::less<>> family_last_played;
    std::map<std::pair<std::string, Side>, std::uint64_t> last_variant;
    std::uint32_t session_count = 0;
    bool muted = false;
};

}  // namespace sound_pack
