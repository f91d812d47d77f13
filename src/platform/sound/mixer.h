#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <vector>

namespace platform::sound {

// What the output plays: stereo 16-bit frames at 48000 Hz.
inline constexpr std::uint32_t kSampleRate = 48000;
inline constexpr std::uint16_t kOutputChannels = 2;

// Samples to play: read in place (a one-shot) or held in memory (a loop, repeated back to back).
struct VoiceSource {
    std::uint16_t channels = 2;
    std::span<const std::byte> samples;  // 16-bit little-endian, interleaved
    std::vector<std::byte> owned;        // when set, `samples` points into it
    bool looping = false;
};

class Mixer;

// One sound attached to a mixer. It stops at once when dropped.
class Player {
public:
    Player(Player&&) noexcept = default;
    Player& operator=(Player&&) noexcept = default;
    ~Player();

    // False once a one-shot has played its last frame; a loop always has sound.
    [[nodiscard]] bool has_sound() const;

private:
    friend class Mixer;
    struct Voice;
    struct Shared;
    Player(std::shared_ptr<Shared> mixer, std::shared_ptr<Voice> voice);

    std::shared_ptr<Shared> mixer_;
    std::shared_ptr<Voice> voice_;
};

// Sums every attached player into the output's frames. Players are attached from the sound thread and
// mixed on the output's writer thread; one lock guards the list.
class Mixer {
public:
    // `on_change` runs after a player is attached or dropped, outside the lock.
    explicit Mixer(std::function<void()> on_change = {});

    Player play(VoiceSource source);

    // Fills `out` (interleaved stereo) with the sum of the players, silence where none sounds; gives
    // whether any player sounded.
    bool mix(std::span<std::int16_t> out);

    // Sleeps until some player has sound or a stop is requested; gives false on a stop.
    bool wait_for_sound(std::stop_token stop);

    // Players attached, and those of them that still have sound.
    [[nodiscard]] std::size_t attached() const;
    [[nodiscard]] std::size_t sounding() const;

private:
    std::shared_ptr<Player::Shared> shared_;
};

}  // namespace platform::sound
