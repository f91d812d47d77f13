#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/clock.h"
#include "platform/settings.h"

namespace sound_pack {

// Where in the stereo field a sound plays.
enum class Side : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

// Turns a chosen sound into audio; tests record what reaches it.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(std::string_view id, Side side) = 0;
};

// The loaded pack's switches the Shell writes when the sound settings change.
struct SoundPack {
    bool muted = false;                    // every interface sound off
    std::set<std::string> muted_families;  // families kept silent
    std::uint32_t session_count = 0;       // plays of sounds that have a long-session alternative
};

// Plays the interface's sounds by id. A quiet player has no output, so nothing plays.
class SoundPlayer {
public:
    SoundPlayer(std::shared_ptr<SoundOutput> output, platform::SoundSettings settings,
                framework::Instant started);

    void play_sound(std::string_view id, Side side);
    // For `duration` from `now` only the "controles" family may play.
    void quiet_for(std::chrono::nanoseconds duration, framework::Instant now);
    // True when the pack has a screen-reader sentence for the sound ("sounds.announce." + id).
    [[nodiscard]] bool announcement(std::string_view id) const;

    [[nodiscard]] bool quiet() const { return output_ == nullptr; }
    // The sound pack's family names; none without a pack.
    [[nodiscard]] const std::vector<std::string>& families() const { return families_; }
    // The loaded pack; none when it could not be read.
    [[nodiscard]] SoundPack* pack() { return pack_ ? &*pack_ : nullptr; }
    [[nodiscard]] const SoundPack* pack() const { return pack_ ? &*pack_ : nullptr; }
    // The end of the quiet window, as time since the player started.
    [[nodiscard]] const std::optional<std::chrono::nanoseconds>& quiet_until() const { return quiet_until_; }

private:
    std::shared_ptr<SoundOutput> output_;
    std::optional<SoundPack> pack_;
    framework::Instant started_;
    std::vector<std::string> families_;
    std::optional<std::chrono::nanoseconds> quiet_until_;
};

// The player for this run: quiet (no output) when asked, else playing through `output`.
SoundPlayer load_sound_pack(bool quiet, const platform::SoundSettings& settings, framework::Instant now,
                            std::shared_ptr<SoundOutput> output);

}  // namespace sound_pack
