/*
 * Mixes attached voices into 16-bit stereo. play wraps a source in a voice, lists it and wakes
 * wait_for_sound; mix then advances the voice's position on each call until a one-shot finishes.
 * The list and its lock are shared by the mixer and its players, so a player may outlive the
 * mixer. A finished voice stays listed until its player is dropped, which is why attached and
 * sounding can differ.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace platform::sound {

struct Player::Voice {
    VoiceSource source;
    std::size_t frames = 0;
    std::size_t position = 0;  // touched only under the mixer's lock
    // Atomic because has_sound reads it without the lock.
    std::atomic<bool> finished = false;
};

struct Player::Shared {
    mutable std::mutex mutex;
    std::condition_variable_any sound_arrived;
    std::vector<std::shared_ptr<Voice>> voices;
    std::function<void()> on_change;
};

Player::Player(std::shared_ptr<Shared> mixer, std::shared_ptr<Voice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

Player::~Player() {
    // A moved-from player holds no mixer and has nothing to detach.
    if (!mixer_) return;
    {
        std::lock_guard lock(mixer_->mutex);
        std::erase(mixer_->voices, voice_);
    }
    // Called after the lock is released: a callback that leads to attached() or sounding() would
    // otherwise lock the same mutex again.
    if (mixer_->on_change) mixer_->on_change();
}

bool Player::has_sound() const {
    return voice_ && !voice_->finished.load();
}

Mixer::Mixer(std::function<void()> on_change) : shared_(std::make_shared<Player::Shared>()) {
    shared_->on_change = std::move(on_change);
}

Player Mixer::play(VoiceSource source) {
    auto voice = std::make_shared<Player::Voice>();
    // The view stays valid when `source` is moved below, since moving a vector keeps its buffer.
    if (!source.owned.empty()) source.samples = source.owned;
    // A frame is 2 bytes per channel: 10 bytes of stereo give 10 / 4 = 2 frames, and the last 2
    // bytes are not played.
    const std::size_t frame_bytes = 2U * std::max<std::uint16_t>(source.channels, 1);
    voice->frames = source.samples.size() / frame_bytes;
    voice->source = std::move(source);
    // Without this an empty loop would wrap to position 0 in mix and read past its end.
    if (voice->frames == 0) voice->finished = true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->voices.push_back(voice);
    }
    shared_->sound_arrived.notify_all();
    if (shared_->on_change) shared_->on_change();
    return Player(shared_, std::move(voice));
}

namespace {

std::int32_t sample_at(std::span<const std::byte> samples, std::size_t index) {
    const auto low = static_cast<std::uint16_t>(samples[2 * index]);
    const auto high = static_cast<std::uint16_t>(samples[2 * index + 1]);
    // Bytes 0x00, 0x80 make 0x8000, which is -32768.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

}  // namespace

bool Mixer::mix(std::span<std::int16_t> out) {
    const std::size_t frames = out.size() / kOutputChannels;
    // Summed in 32 bits so that loud voices don't wrap: 30000 + 30000 = 60000 is clamped to 32767
    // below.
    std::vector<std::int32_t> sum(frames * kOutputChannels, 0);
    bool sounded = false;
    {
        std::lock_guard lock(shared_->mutex);
        for (auto& voice : shared_->voices) {
            if (voice->finished.load()) continue;
            sounded = true;
            const auto& src = voice->source;
            for (std::size_t f = 0; f < frames; ++f) {
                if (voice->position == voice->frames) {
                    if (!src.looping) {
                        voice->finished = true;
                        break;
                    }
                    voice->position = 0;
                }
                const std::size_t at = voice->position * src.channels;
                const std::int32_t left = sample_at(src.samples, at);
                const std::int32_t right = src.channels == 2 ? sample_at(src.samples, at + 1) : left;
                sum[2 * f] += left;
                sum[2 * f + 1] += right;
                ++voice->position;
            }
            // Marks the end in the same call that plays the last frame, so the next mix does not
            // count the voice as sounding.
            if (!src.looping && voice->position == voice->frames) voice->finished = true;
        }
    }
    constexpr std::int32_t kLow = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t kHigh = std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(sum[i], kLow, kHigh));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(sum.size()), out.end(), std::int16_t{0});
    return sounded;
}

bool Mixer::wait_for_sound(std::stop_token stop) {
    std::unique_lock lock(shared_->mutex);
    return shared_->sound_arrived.wait(lock, stop, [&] {
        return std::ranges::any_of(shared_->voices, [](const auto& v) { return !v->finished.load(); });
    });
}

std::size_t Mixer::attached() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->voices.size();
}

std::size_t Mixer::sounding() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<std::size_t>(
        std::ranges::count_if(shared_->voices, [](const auto& v) { return !v->finished.load(); }));
}

}  // namespace platform::sound
