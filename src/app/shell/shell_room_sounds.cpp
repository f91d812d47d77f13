// The Shell's side of the room's changes: the joined room handed to the room
// feedback with where each tile stands, and the tidy-up once the user is in no room.
#include "app/shell/shell.h"

namespace app::shell {

void Shell::on_guilds_changed() {
    if (!guilds_->room()) {
        room_feedback_.forget_room();
    } else {
        hear_room_changes();
    }

    if (!guilds_->room()) {
        transmit_->stop();
        voice_while_muted_timer_.cancel();
        room_signals_->set(core_guilds::RoomSignalsState{});
        if (center() == CenterView::Room) navigate(CenterView::Messages);
    }
    if (center() == CenterView::Room) sync_selection();
    sync_stage_mode();
    refresh_mascot_state();
    sync_mascot();
}

void Shell::hear_room_changes() {
    const auto* room = guilds_->joined_room();
    if (room == nullptr) return;
    room_feedback_.hear(guilds_->snapshot(), *guilds_->room(), *room, side_of_tile());
}

void Shell::refresh_room_sides() {
    room_feedback_.refresh_sides(side_of_tile());
}

SideOf Shell::side_of_tile() const {
    return [stage = stage_view_](const core_guilds::PersonId& person) { return stage->pan_of(person); };
}

}  // namespace app::shell
