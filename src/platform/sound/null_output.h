#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/audio_output.h"

namespace platform::sound {

// An output without a device, for tests: nothing plays by itself; the test pulls mixed frames, and can
// refuse opens or report a failure as the audio system would.
class NullOutput final : public AudioOutput, public std::enable_shared_from_this<NullOutput> {
public:
    base::Result<std::unique_ptr<OpenOutput>> open(OutputErrorCallback on_error) override;

    // Later opens fail with `error`; none lets them succeed again.
    void refuse_opens(std::optional<std::string> error);
    // Calls the open output's error callback, from the caller's thread.
    void fail(const std::string& error);
    // Mixes `frames` stereo frames from the open output (silence when none is open) and keeps them.
    std::vector<std::int16_t> pull(std::size_t frames);

    struct State {
        int opens = 0;             // successful opens so far
        int refused = 0;           // opens refused so far
        bool open = false;         // an output is open now
        std::size_t attached = 0;  // players attached to it
        std::size_t sounding = 0;  // of those, the ones with sound left
    };
    [[nodiscard]] State state() const;
    // Waits until `ready(state())` holds, or gives false after `limit`.
    bool wait_until(const std::function<bool(const State&)>& ready,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Every frame pulled so far.
    [[nodiscard]] std::vector<std::int16_t> recorded() const;

private:
    class Stream;
    void changed();
    [[nodiscard]] State state_locked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> refusal_;
    int opens_ = 0;
    int refused_ = 0;
    Stream* current_ = nullptr;
    std::vector<std::int16_t> recorded_;
};

}  // namespace platform::sound
