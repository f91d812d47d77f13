/*
 * Plays, announces and reacts to what happens in the room and to the user's own stream. `hear`
 * passes the remembered room to `hear_room`, stores the memory it returns and works through the
 * cues. The end of a stream is posted to the main loop instead, and two flags decide whether it is
 * heard: one swallows an end before it is posted, the other cancels one already waiting.
 */
#include "app/shell/room_feedback.h"

#include "framework/main_thread.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell {
namespace {

using std::chrono_literals::operator""ms;

constexpr auto kAnnouncementLasts = std::chrono::seconds(5);
// After "entrar" and after "reconectado" only the controls' own sounds for a moment.
constexpr auto kJoinQuiet = 700ms;
constexpr auto kReconnectedQuiet = 1500ms;

}  // namespace

RoomFeedback::RoomFeedback(sound_pack::SoundPlayer player, framework::Timers& timers, Hooks hooks)
    : player_(std::move(player)), timers_(&timers), hooks_(std::move(hooks)) {}

void RoomFeedback::play(std::string_view id) {
    player_.play_sound(id, sound_pack::Side::Centre);
}

void RoomFeedback::apply_sound_settings(const platform::SoundSettings& settings) {
    // Without a sound pack there is nothing to mute, and the settings are not kept here for later.
    if (auto* pack = player_.pack()) {
        pack->muted = settings.muted;
        pack->muted_families = settings.muted_families;
    }
}

void RoomFeedback::hear(const core_guilds::Snapshot& snapshot, const core_guilds::JoinedRoom& joined,
                        const core_guilds::Room& room, const SideOf& side_of) {
    auto hearing = hear_room(room_memory_, snapshot, joined, room, side_of);
    // The old memory stays in place on this path, so the next look is still compared with it
    // unless `forget_room` is called.
    if (!hearing) return;
    room_memory_ = std::move(hearing->memory);
    for (const auto& cue : hearing->cues) {
        player_.play_sound(cue.sound, cue.side);
        // The slot holds one text: when two people arrive in the same look, the second name
        // replaces the first.
        if (player_.announcement(cue.sound)) {
            announce(ui_kit::i18n::t_args("sounds.announce." + std::string(cue.sound),
                                          {{"name", QString::fromStdString(cue.name)}}));
        }
        if (!cue.reaction.empty()) react(cue.reaction, {{"name", cue.name}});
    }
}

void RoomFeedback::refresh_sides(const SideOf& side_of) {
    if (room_memory_) room_memory_->sides = sides_of(room_memory_->members, side_of);
}

void RoomFeedback::forget_room() {
    room_memory_.reset();
}

void RoomFeedback::entered_room() {
    play("entrar");
    player_.quiet_for(kJoinQuiet);
    if (auto* pack = player_.pack()) pack->session_count = 0;
}

void RoomFeedback::reconnected() {
    play("reconectado");
    player_.quiet_for(kReconnectedQuiet);
}

void RoomFeedback::stream_ended() {
    // Reading the flag also lowers it, so one silencing swallows exactly one end.
    if (std::exchange(stream_end_silenced_, false)) return;
    stream_end_pending_ = true;
    framework::post_to_main([this, alive = std::weak_ptr<bool>(alive_)] {
        // `alive` is tested first because `this` may be gone, and the flag is a member. Lowering
        // the flag here means two ends within one update, which post two calls, are heard once.
        if (alive.expired() || !std::exchange(stream_end_pending_, false)) return;
        play("transmitir-fim");
        react("fim-ao-vivo");
    });
}

void RoomFeedback::silence_next_stream_end() {
    stream_end_silenced_ = true;
}

void RoomFeedback::drop_pending_stream_end() {
    // The posted call still runs, but finds the flag down and does nothing.
    stream_end_pending_ = false;
}

bool RoomFeedback::note_live_shown(bool shown) {
    // The flag starts false, so a first note of false reports no difference and a first note of
    // true does.
    if (shown == live_announced_) return false;
    live_announced_ = shown;
    return true;
}

void RoomFeedback::announce(const QString& text) {
    announcement_ = text.toStdString();
    if (hooks_.announcement_changed) hooks_.announcement_changed();
    // Storing the new timer cancels the previous one: the text stays 5 s after the last change. The
    // timer ends with this object.
    announcement_task_ = timers_->start(kAnnouncementLasts, [this] {
        // Cleared before the hook runs, so whoever reads `announcement()` from it already finds
        // nothing.
        announcement_.reset();
        if (hooks_.announcement_changed) hooks_.announcement_changed();
    });
}

void RoomFeedback::react(std::string_view reaction, mascot_reactions::CueArguments arguments) {
    if (hooks_.react) hooks_.react(reaction, std::move(arguments));
}

}  // namespace app::shell
