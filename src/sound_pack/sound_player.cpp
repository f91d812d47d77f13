#include "sound_pack/sound_player.h"

#include <algorithm>
#include <array>

namespace sound_pack {
namespace {

// The sounds the embedded pack gives a screen-reader sentence to.
constexpr std::array<std::string_view, 4> kAnnounced = {"alguem-entrou", "alguem-saiu", "ao-vivo",
                                                         "ao-vivo-fim"};

}  // namespace

SoundPlayer::SoundPlayer(std::shared_ptr<SoundOutput> output, platform::SoundSettings settings,
                         framework::Instant started)
    : output_(std::move(output)),
      pack_(SoundPack{settings.muted, std::move(settings.muted_families), 0}),
      started_(started) {}

void SoundPlayer::play_sound(std::string_view id, Side side) {
    if (output_ && pack_ && !pack_->muted) output_->play(id, side);
}

bool SoundPlayer::announcement(std::string_view id) const {
    return pack_ && std::ranges::find(kAnnounced, id) != kAnnounced.end();
}

void SoundPlayer::quiet_for(std::chrono::nanoseconds duration, framework::Instant now) {
    const auto since_start = now < started_ ? std::chrono::nanoseconds::zero() : now - started_;
    quiet_until_ = since_start + duration;
}

SoundPlayer load_sound_pack(bool quiet, const platform::SoundSettings& settings, framework::Instant now,
                            std::shared_ptr<SoundOutput> output) {
    return SoundPlayer(quiet ? nullptr : std::move(output), settings, now);
}

}  // namespace sound_pack
