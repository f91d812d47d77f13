#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/room_cues.h"
#include "core_guilds/guilds.h"
#include "framework/timers.h"
#include "mascot_reactions/reaction_scheduler.h"
#include "platform/settings.h"
#include "sound_pack/sound_player.h"

namespace app::shell {

// What the user hears and the screen reader reads about the room and their own stream: the sound
// player, the cues of the others' arrivals, departures and streams against the room it remembers,
// the announcement that clears itself, the end of the user's stream that waits for the current update,
// and what the source was last told of the user being live. Main thread only.
class RoomFeedback {
public:
    struct Hooks {
        // The announcement was set, replaced or cleared.
        std::function<void()> announcement_changed;
        // A mascot reaction that goes with a cue, with its arguments.
        std::function<void(std::string_view reaction, mascot_reactions::CueArguments arguments)> react;
    };

    RoomFeedback(sound_pack::SoundPlayer player, framework::Timers& timers, Hooks hooks);
    RoomFeedback(const RoomFeedback&) = delete;
    RoomFeedback& operator=(const RoomFeedback&) = delete;

    // A sound of the user's own controls and of the system, at the centre.
    void play(std::string_view id);
    // The sound pack's mute switch and muted families follow the settings.
    void apply_sound_settings(const platform::SoundSettings& settings);

    // The joined room as it stands: plays, announces and reacts to what changed since the remembered
    // room, then remembers this one; nothing when the user is not among its people.
    void hear(const core_guilds::Snapshot& snapshot, const core_guilds::JoinedRoom& joined,
              const core_guilds::Room& room, const SideOf& side_of);
    // The remembered members' sides measured again, so a later departure sounds where the tile stood.
    void refresh_sides(const SideOf& side_of);
    // The user is in no room: the next room seen is a first look.
    void forget_room();
    // The user's own join: its sound, a quiet moment, and a new session for the presence sounds.
    void entered_room();
    // The room's connection came back: its sound and a quiet moment.
    void reconnected();

    // The user's stream ended: its sound and reaction once the current update is over, unless
    // silenced before or dropped by then.
    void stream_ended();
    // The next end of the user's stream plays nothing (a stop the user did not ask for as such).
    void silence_next_stream_end();
    // An end already heard stays silent: the room is being left.
    void drop_pending_stream_end();
    // Whether the user's stream is shown to others; true when that differs from what was last noted,
    // so the source is to be told.
    [[nodiscard]] bool note_live_shown(bool shown);

    [[nodiscard]] const std::optional<RoomMemory>& room_memory() const { return room_memory_; }
    [[nodiscard]] const std::optional<std::string>& announcement() const { return announcement_; }
    [[nodiscard]] bool live_announced() const { return live_announced_; }
    [[nodiscard]] const sound_pack::SoundPlayer& sound_player() const { return player_; }

private:
    // Shows the text in the screen-reader slot until 5 s after the last one.
    void announce(const QString& text);
    void react(std::string_view reaction, mascot_reactions::CueArguments arguments = {});

    sound_pack::SoundPlayer player_;
    framework::Timers* timers_;
    Hooks hooks_;
    std::optional<RoomMemory> room_memory_;
    bool stream_end_silenced_ = false;
    bool stream_end_pending_ = false;
    bool live_announced_ = false;
    std::optional<std::string> announcement_;
    framework::Timer announcement_task_;
    // Expires with this object, so a stream end posted for later finds it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app::shell
