/*
 * Turns the commands waiting on a sound queue into pairs a test can compare. The queue is shared
 * with the sound handle under test: heard() moves what waits there into a history kept here and
 * returns all of it, while forget() empties both.
 */
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/sound_handle.h"
#include "sound_pack/side.h"

namespace app::shell::testing {

// What was sent to the sound thread, read back as (sound id, side) from the pack's file names.
class SentSounds {
public:
    std::shared_ptr<platform::sound::CommandQueue> queue = std::make_shared<platform::sound::CommandQueue>();

    std::vector<std::pair<std::string, sound_pack::Side>> heard() {
        // The history grows, so a second call also returns the sounds of the first.
        for (auto& command : queue->take_all()) heard_.push_back(decode(command));
        return heard_;
    }
    void forget() {
        queue->take_all();
        heard_.clear();
    }

private:
    static std::pair<std::string, sound_pack::Side> decode(const platform::sound::SoundCommand& command) {
        using platform::sound::SoundCommand;
        if (const auto* loop = std::get_if<SoundCommand::PlayLoop>(&command.value)) {
            return {loop->id, sound_pack::Side::Centre};
        }
        // "variantes/tavix-som-x-esq-2.wav" gives ("x", Left). The id matches lazily, or it would
        // swallow "-esq-2".
        static const std::regex kFile(R"(^(variantes/)?tavix-som-(.+?)(-(esq|dir))?(-[23])?\.wav$)");
        std::smatch parts;
        const auto& file = std::get<SoundCommand::Play>(command.value).file;
        // A name outside the pattern comes back whole, so a failed comparison shows it.
        if (!std::regex_match(file, parts, kFile)) return {file, sound_pack::Side::Centre};
        const auto side = parts[4] == "esq"   ? sound_pack::Side::Left
                          : parts[4] == "dir" ? sound_pack::Side::Right
                                              : sound_pack::Side::Centre;
        return {parts[2], side};
    }
    std::vector<std::pair<std::string, sound_pack::Side>> heard_;
};

}  // namespace app::shell::testing
