// What the other people in the user's room do, told by ear: arrivals,
// departures and streams, placed where their tiles stand; and the tidy-up
// once the user is in no room.
#include "app/shell/shell.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell {
namespace {

constexpr auto kAnnouncementLasts = std::chrono::seconds(5);

}  // namespace

void Shell::on_guilds_changed() {
    if (!guilds_->room()) {
        room_memory_.reset();
    } else {
        hear_room_changes();
    }

    if (!guilds_->room()) {
        transmit_->stop();
        voice_while_muted_timer_.cancel();
        room_signals_->set(core_guilds::RoomSignalsState{});
        if (center_ == CenterView::Room) navigate(CenterView::Messages);
    }
    if (center_ == CenterView::Room) sync_selection();
    sync_stage_mode();
    refresh_mascot_state();
    sync_mascot();
}

void Shell::hear_room_changes() {
    const auto* room = guilds_->joined_room();
    if (room == nullptr) return;
    auto hearing = hear_room(room_memory_, guilds_->snapshot(), *guilds_->room(), *room, side_of_tile());
    if (!hearing) return;
    room_memory_ = std::move(hearing->memory);
    for (const auto& cue : hearing->cues) {
        sound_player_.play_sound(cue.sound, cue.side);
        if (sound_player_.announcement(cue.sound)) {
            announce(ui_kit::i18n::t_args("sounds.announce." + std::string(cue.sound),
                                          {{"name", QString::fromStdString(cue.name)}}));
        }
        if (!cue.reaction.empty()) trigger_mascot(cue.reaction, {{"name", cue.name}});
    }
}

void Shell::refresh_room_sides() {
    if (room_memory_) room_memory_->sides = sides_of(room_memory_->members, side_of_tile());
}

SideOf Shell::side_of_tile() const {
    return [stage = stage_view_](const core_guilds::PersonId& person) { return stage->pan_of(person); };
}

void Shell::announce(const QString& text) {
    announcement_ = text.toStdString();
    notify();
    // Storing the new timer cancels the previous one: the text stays 5 s after the last change.
    const QPointer<Shell> self(this);
    announcement_task_ = timers_->start(kAnnouncementLasts, [self] {
        if (!self) return;
        self->announcement_.reset();
        self->notify();
    });
}

}  // namespace app::shell
