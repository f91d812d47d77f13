#pragma once

#include <memory>
#include <string_view>

#include "platform/sound/audio_output.h"
#include "platform/sound/sound_command.h"

namespace platform::sound {

// The sending end of the sound thread's commands, or a silent handle that does nothing. Sending never
// blocks and never fails. Copies share one channel; when the last copy is dropped the thread handles
// what is queued, stops every sound and ends, and the drop waits for that within a bound.
class SoundHandle {
public:
    static SoundHandle silent();
    // A handle over a queue nobody plays from: tests read what was sent with `take_all`.
    static SoundHandle over(std::shared_ptr<CommandQueue> queue);

    void play(std::string_view file) const;
    void play_looped(std::string_view id, std::string_view file) const;

    [[nodiscard]] bool is_silent() const { return link_ == nullptr; }

private:
    friend SoundHandle start_sound_thread(std::shared_ptr<AudioOutput> output);
    struct Link;
    explicit SoundHandle(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    std::shared_ptr<Link> link_;
};

// Starts the "tavix-sounds" thread playing through `output`; a silent handle (and a warning) when the
// system refuses the thread.
SoundHandle start_sound_thread(std::shared_ptr<AudioOutput> output);

}  // namespace platform::sound
