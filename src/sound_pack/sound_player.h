#pragma once

#include <cstdint>
#include <memory>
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

// Plays the interface's sounds by id. A quiet player has no output, so nothing plays.
class SoundPlayer {
public:
    SoundPlayer(std::shared_ptr<SoundOutput> output, platform::SoundSettings settings,
                framework::Instant started);

    void play_sound(std::string_view id, Side side);

    [[nodiscard]] bool quiet() const { return output_ == nullptr; }
    // The sound pack's family names; none without a pack.
    [[nodiscard]] const std::vector<std::string>& families() const { return families_; }
    [[nodiscard]] const platform::SoundSettings& settings() const { return settings_; }

private:
    std::shared_ptr<SoundOutput> output_;
    platform::SoundSettings settings_;
    framework::Instant started_;
    std::vector<std::string> families_;
};

// The player for this run: quiet (no output) when asked, else playing through `output`.
SoundPlayer load_sound_pack(bool quiet, const platform::SoundSettings& settings, framework::Instant now,
                            std::shared_ptr<SoundOutput> output);

}  // namespace sound_pack
