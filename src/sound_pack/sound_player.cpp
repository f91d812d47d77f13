#include "sound_pack/sound_player.h"

namespace sound_pack {

SoundPlayer::SoundPlayer(std::shared_ptr<SoundOutput> output, platform::SoundSettings settings,
                         framework::Instant started)
    : output_(std::move(output)), settings_(std::move(settings)), started_(started) {}

void SoundPlayer::play_sound(std::string_view id, Side side) {
    if (output_ && !settings_.muted) output_->play(id, side);
}

SoundPlayer load_sound_pack(bool quiet, const platform::SoundSettings& settings, framework::Instant now,
                            std::shared_ptr<SoundOutput> output) {
    return SoundPlayer(quiet ? nullptr : std::move(output), settings, now);
}

}  // namespace sound_pack
