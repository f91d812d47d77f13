#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/audio_output.h"
#include "platform/sound/sound_command.h"

namespace platform::sound {

// The sound thread's own state: the output, opened on the first sound and reopened after a failure, and
// the players of what sounds now. Only the error flag is shared, with the output's thread.
class SoundThread {
public:
    explicit SoundThread(std::shared_ptr<AudioOutput> output);

    void handle(const SoundCommand& command);

private:
    std::optional<Player> start_sound(const std::string& file, bool looping);
    void stop_all();

    std::shared_ptr<AudioOutput> device_;
    std::shared_ptr<std::atomic<bool>> output_failed_ = std::make_shared<std::atomic<bool>>(false);
    std::set<std::string> unplayable_;
    bool output_warned_ = false;
    // Declared before the output, so the output closes first when the thread ends.
    std::vector<Player> playing_;
    std::map<std::string, Player> loops_;
    std::unique_ptr<OpenOutput> output_;
};

}  // namespace platform::sound
