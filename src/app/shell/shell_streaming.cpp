// What the Shell adds around the user's own stream: its sounds, the mascot's
// reactions, the failure toast, telling the source whether the user is live,
// and starting a stream from the home page.
#include <algorithm>

#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "platform/log.h"

namespace app::shell {

void Shell::on_transmit_event(const feature_room::TransmitEvent& event) {
    using E = feature_room::TransmitEvent;
    if (std::holds_alternative<E::Notice>(event.value)) return;
    std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, E::Live>) {
                room_feedback_.play("transmitir");
                trigger_mascot("ao-vivo-voce");
            } else if constexpr (std::is_same_v<V, E::Ended>) {
                room_feedback_.stream_ended();
            } else if constexpr (std::is_same_v<V, E::Paused>) {
                room_feedback_.play(v.paused ? "transmitir-pausar" : "transmitir-retomar");
            } else if constexpr (std::is_same_v<V, E::Failed>) {
                room_feedback_.play("erro");
                push_toast_text(feature_room::failure_message(v.failure));
            } else {
                // Preparing has no cue; Notice returned above.
                static_assert(std::is_same_v<V, E::Preparing> || std::is_same_v<V, E::Notice>,
                              "a transmit event is unhandled");
            }
        },
        event.value);
    refresh_mascot_state();
    sync_mascot();
    announce_live_to_source();
}

void Shell::announce_live_to_source() {
    const auto live = transmit_->live_view();
    const bool shown = live && !live->local;
    if (!room_feedback_.note_live_shown(shown)) return;
    // Without a joined room the source has no room to mark the user in (a sign-out or a leave
    // already took it): asking would only be refused.
    if (in_room()) handle_intent(core_guilds::Intent{core_guilds::Intent::SetLive{shown}});
}

void Shell::stop_stream_quietly() {
    if (transmit_->live_view()) room_feedback_.silence_next_stream_end();
    transmit_->stop();
}

void Shell::start_transmit() {
    if (in_room()) {
        navigate(CenterView::Room);
        transmit_->open_sheet(window_);
        return;
    }
    const auto& snapshot = guilds_->snapshot();
    const auto has_room = [](const core_guilds::Server& server) { return !server.rooms.empty(); };
    const core_guilds::Server* server = open_server() ? snapshot.server(*open_server()) : nullptr;
    if (server != nullptr && !has_room(*server)) server = nullptr;
    if (server == nullptr) {
        const auto first = std::ranges::find_if(snapshot.servers, has_room);
        if (first != snapshot.servers.end()) server = &*first;
    }
    if (server == nullptr) {
        platform::log::warn(kShellTarget, "no room to stream in");
        return;
    }
    close_navigation();
    stop_stream_quietly();
    pending_microphone_failure_.reset();
    run_guild_action(GuildCall{GuildAction::JoinToStream, server->id, server->rooms.front().id, {}, false});
}

}  // namespace app::shell
