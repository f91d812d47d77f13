#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/clock.h"
#include "platform/settings.h"
#include "platform/sound/sound_handle.h"
#include "sound_pack/side.h"
#include "sound_pack/sound_pack.h"

namespace sound_pack {

// Makes the handle of the sound thread: the real thread in the program, a queue that tests read.
using SoundHandleMaker = std::function<platform::sound::SoundHandle()>;

// The Shell's sound object: every interface sound is asked for here, runs through the pack's rules
// and, when something is chosen, goes to the sound thread as one command. Times are measured from the
// player's creation on the UI clock. Main thread only.
class SoundPlayer {
public:
    SoundPlayer(platform::sound::SoundHandle handle, std::optional<SoundPack> pack,
                const framework::Clock& clock, framework::Instant start);

    void play_sound(std::string_view id, Side side);
    // True when the pack's sound `id` has a screen-reader announcement ("sounds.announce." + id).
    [[nodiscard]] bool announcement(std::string_view id) const;
    // From now until `duration` later only the "controles" family plays.
    void quiet_for(std::chrono::nanoseconds duration);

    // The pack's families, (id, display name) in pack order; empty without a pack.
    [[nodiscard]] const std::vector<Family>& families() const;
    // The loaded pack, whose mute switches and session count the Shell writes; none without a pack.
    [[nodiscard]] SoundPack* pack() { return pack_ ? &*pack_ : nullptr; }
    [[nodiscard]] const SoundPack* pack() const { return pack_ ? &*pack_ : nullptr; }

private:
    [[nodiscard]] Time now() const;

    platform::sound::SoundHandle handle_;
    std::optional<SoundPack> pack_;
    const framework::Clock* clock_;
    framework::Instant start_;
    std::set<std::string, std::less<>> warned_;
};

// The player for this run, from the embedded manifest: with `make_handle`'s thread unless `silent`,
// without a pack (and one warning) when the manifest is missing or unreadable.
SoundPlayer load_sound_pack(bool silent, const platform::SoundSettings& settings, framework::Instant start,
                            const framework::Clock& clock, const SoundHandleMaker& make_handle);
// The same from a given manifest text (none: no manifest).
SoundPlayer load_sound_pack_from(std::optional<std::string> manifest, bool silent,
                                 const platform::SoundSettings& settings, framework::Instant start,
                                 const framework::Clock& clock, const SoundHandleMaker& make_handle);

}  // namespace sound_pack
