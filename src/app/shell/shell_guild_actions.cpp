// Intents and the guild actions they start: the blocking call off the main
// thread, then its outcome or the shared refusal on it.
#include <algorithm>

#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "platform/log.h"

namespace app::shell {
namespace {

// Turns a view's intent into navigation, a local change or a GuildCall, and carries each call out
// and back. handle_intent starts it, run_guild_action asks the current source off the main thread,
// and finish_guild_action compares the epoch taken at the request with source_epoch_ before
// passing the outcome to apply_guild_action or refuse_guild_action. Models therefore change only
// after the source agrees, except for the camera, which never asks it. A microphone failure that
// arrives before the room is joined waits in pending_microphone_failure_ until join_room_locally
// replays it.
std::string_view microphone_key(core_guilds::MicrophoneError error) {
    return error == core_guilds::MicrophoneError::NotAllowed ? "guilds.microphone_not_allowed"
                                                             : "guilds.microphone_failed";
}

// The person's own microphone in that room of the snapshot, when the snapshot lists them there.
std::optional<bool> my_microphone(const core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                                  const core_guilds::RoomId& room) {
    // Empty means unknown, not muted: no known user, no such server or room, or the user not
    // listed there. The caller picks the fallback.
    if (!snapshot.me) return std::nullopt;
    const core_guilds::Server* s = snapshot.server(server);
    if (s == nullptr) return std::nullopt;
    const auto r = std::ranges::find(s->rooms, room, &core_guilds::Room::id);
    if (r == s->rooms.end()) return std::nullopt;
    const auto me = std::ranges::find(r->people, *snapshot.me, &core_guilds::RoomMember::person);
    if (me == r->people.end()) return std::nullopt;
    return me->microphone;
}

}  // namespace

void Shell::handle_intent(const core_guilds::Intent& intent) {
    using I = core_guilds::Intent;
    if (update_required_) return;
    platform::log::debug(kGuildsTarget, "intent", {{"intent", core_guilds::debug_form(intent)}});
    wake_mascot();
    std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, I::OpenHome>) {
                navigate(CenterView::Home);
            } else if constexpr (std::is_same_v<V, I::OpenServer>) {
                open_location(v.server, std::nullopt);
            } else if constexpr (std::is_same_v<V, I::OpenChannel>) {
                open_location(v.server, v.channel);
            } else if constexpr (std::is_same_v<V, I::OpenThread>) {
                open_location(v.server, v.channel);
                messages_view_->show_thread(v.message);
            } else if constexpr (std::is_same_v<V, I::JoinRoom>) {
                close_navigation();
                // Asking for the room already joined only brings its stage back: no source call,
                // and the user's stream keeps running.
                if (const auto& joined = guilds_->room();
                    joined && joined->server == v.server && joined->room == v.room) {
                    navigate(CenterView::Room);
                    return;
                }
                stop_stream_quietly();
                // A failure kept from an earlier attempt must not be announced on entering this
                // room.
                pending_microphone_failure_.reset();
                // The stage shows only once the source answers: keys a taker gives back before then (the
                // palette that picked the room) land on the page, and from there on the stage as it shows,
                // rather than on the rail or bar button that held them.
                moved_keys();
                run_guild_action({GuildAction::Join, v.server, v.room, {}, false});
            } else if constexpr (std::is_same_v<V, I::LeaveRoom>) {
                // Dropped before the stream stops, the same order restart_for_update uses when it
                // leaves a room.
                room_feedback_.drop_pending_stream_end();
                stop_stream_quietly();
                run_guild_action({GuildAction::Leave, {}, {}, {}, false});
            } else if constexpr (std::is_same_v<V, I::SetMicrophone>) {
                run_guild_action({GuildAction::SetMicrophone, {}, {}, {}, v.on});
            } else if constexpr (std::is_same_v<V, I::SetAudio>) {
                run_guild_action({GuildAction::SetAudio, {}, {}, {}, v.on});
            } else if constexpr (std::is_same_v<V, I::SetCamera>) {
                // This is a copy, empty outside a room. Handing it back empty leaves no room
                // joined, and the sound is then skipped.
                auto room = guilds_->room();
                if (room) room->camera = v.on;
                guilds_->set_room(std::move(room));
                if (in_room()) {
                    room_feedback_.play(v.on ? "camera-ligar" : "camera-desligar");
                }
            } else {
                // The last branch doubles as a compile-time check: a new intent type without its
                // own branch lands here and stops the build.
                static_assert(std::is_same_v<V, I::SetLive>, "an intent is unhandled");
                run_guild_action({GuildAction::SetLive, {}, {}, {}, v.live});
            }
        },
        intent.value);
}

void Shell::run_guild_action(GuildCall call) {
    // Calls that change state share one lane, so the source sees them, and
    // the Shell applies their outcomes, in request order. Read marks do not wait.
    auto& executor = call.action == GuildAction::MarkRead ? *background_ : *lane_;
    // Taken now, on the main thread, so the worker and the outcome refer to the same source even
    // if a swap happens while the call waits. The shared pointer also keeps that source alive
    // until then.
    auto target = current_source_;
    framework::spawn(
        executor, framework::Handle<Shell>(this),
        [target, call]() -> core_guilds::SourceResult<void> {
            switch (call.action) {
                case GuildAction::Join:
                case GuildAction::JoinToStream:
                    return target->join_room(call.server, call.room);
                case GuildAction::MarkRead:
                    return target->mark_read(call.server, call.channel);
                case GuildAction::Leave:
                    return target->leave_room();
                case GuildAction::SetLive:
                    return target->set_live(call.flag);
                case GuildAction::SetMicrophone:
                    return target->set_microphone(call.flag);
                case GuildAction::SetAudio:
                    return target->set_audio(call.flag);
            }
            return {};
        },
        [call, epoch = source_epoch_, target](Shell& shell, core_guilds::SourceResult<void> result) {
            // The epoch was captured when the call was queued, not when it finished, which is what
            // lets a swap in between be noticed.
            shell.finish_guild_action(call, epoch, target, result);
        });
}

void Shell::finish_guild_action(const GuildCall& call, std::uint64_t epoch,
                                const std::shared_ptr<core_guilds::Source>& target,
                                const core_guilds::SourceResult<void>& result) {
    // With the window gone the outcome is dropped whole, including the leave below.
    if (!window_) return;
    // For example, a join queued at epoch 3 that returns after a swap to epoch 4 is not applied;
    // if it succeeded, the old source is asked to leave. Other stale outcomes, refusals included,
    // are dropped without a toast.
    if (epoch != source_epoch_) {
        // The answer belongs to a source swapped out since: it must not touch
        // this one's state. A room joined there is left again.
        const bool joined =
            result && (call.action == GuildAction::Join || call.action == GuildAction::JoinToStream);
        if (joined) {
            // leave_room blocks, so it goes to the lane rather than running here. The capture
            // holds the swapped-out source until it is done.
            lane_->post([target] {
                if (auto left = target->leave_room(); !left) {
                    platform::log::warn(kGuildsTarget,
                                        "could not leave a room joined before the source changed",
                                        {{"error", left.error().display()}});
                }
            });
        }
        return;
    }
    if (result) {
        apply_guild_action(call);
    } else {
        refuse_guild_action(result.error());
    }
}

void Shell::refuse_guild_action(const core_guilds::SourceError& error) {
    using Kind = core_guilds::SourceError::Kind;
    platform::log::warn(kGuildsTarget, "the source refused a request", {{"error", error.display()}});
    // Only Outdated can leave this empty; the sound and the toast are then both skipped.
    std::optional<std::string_view> key;
    switch (error.kind()) {
        case Kind::Unsupported:
            key = "guilds.rooms_unavailable";
            break;
        case Kind::NotSignedIn:
            // The account hears of the refused login only when there is a swappable source; the
            // toast shows either way.
            if (swappable_) account_->on_login_refused();
            key = "guilds.session_ended";
            break;
        case Kind::Outdated:
            key = require_update();
            break;
        case Kind::Microphone:
            key = microphone_key(error.microphone_error());
            break;
        case Kind::Unreachable:
        case Kind::NotFound:
        case Kind::Refused:
        case Kind::TooSoon:
            key = "guilds.failed";
            break;
    }
    if (!key) return;
    room_feedback_.play("erro");
    show_key_toast(*key);
}

void Shell::apply_guild_action(const GuildCall& call) {
    switch (call.action) {
        case GuildAction::Join:
        case GuildAction::JoinToStream:
            join_room_locally(call.server, call.room);
            // The sheet opens after the local join, so the room is already set and its stage
            // chosen.
            if (call.action == GuildAction::JoinToStream) transmit_->open_sheet(window_);
            break;
        case GuildAction::MarkRead:
            // No model value is set here; listeners are only told to look again.
            guilds_->notify();
            break;
        case GuildAction::Leave:
            guilds_->set_room(std::nullopt);
            room_feedback_.play("sair");
            trigger_mascot("saiu");
            break;
        case GuildAction::SetLive:
            guilds_->set_my_live(call.flag);
            break;
        case GuildAction::SetMicrophone: {
            auto room = guilds_->room();
            if (room) room->microphone = call.flag;
            guilds_->set_room(std::move(room));
            room_feedback_.play(call.flag ? "desmutar" : "mutar");
            trigger_mascot(call.flag ? "mic-on" : "mic-off");
            refresh_mascot_state();
            // Comes last because it shows the mascot and arms its timer from what the two calls
            // above have just changed.
            sync_mascot();
            if (call.flag) {
                voice_while_muted_timer_.cancel();
                // Edits a copy so that only the hint is cleared and the room's other signals stay;
                // clear_room_signals would reset them all.
                auto without_hint = room_signals_->state();
                without_hint.voice_while_muted = false;
                room_signals_->set(std::move(without_hint));
            }
            break;
        }
        case GuildAction::SetAudio: {
            auto room = guilds_->room();
            if (room) room->audio = call.flag;
            guilds_->set_room(std::move(room));
            if (in_room()) {
                room_feedback_.play(call.flag ? "reativar-audio" : "ensurdecer");
            }
            break;
        }
    }
}

void Shell::join_room_locally(const core_guilds::ServerId& server, const core_guilds::RoomId& room) {
    core_guilds::JoinedRoom joined{server, room};
    // Moving from one room to another keeps the user's microphone and audio choices; the camera is
    // not carried over.
    if (const auto& previous = guilds_->room()) {
        joined.microphone = previous->microphone;
        joined.audio = previous->audio;
    } else {
        // On a first entry the snapshot decides: listed there with the microphone off, the user
        // starts muted; not listed, the microphone counts as on.
        joined.microphone = my_microphone(guilds_->snapshot(), server, room).value_or(true);
    }
    // Must come before the replay below: on_microphone_failed checks in_room() and would otherwise
    // store the failure again.
    guilds_->set_room(std::move(joined));
    voice_while_muted_timer_.cancel();
    clear_room_signals();
    room_feedback_.entered_room();
    reset_mascot();
    sync_mascot();
    navigate(CenterView::Room);
    // The exchange empties the field as it reads it, so one failure is announced for one join
    // only.
    if (const auto failure = std::exchange(pending_microphone_failure_, std::nullopt)) {
        if (const auto key = on_microphone_failed(*failure)) show_key_toast(*key);
    }
}

void Shell::clear_room_signals() {
    room_signals_->set({});
}

std::optional<std::string_view> Shell::on_microphone_failed(core_guilds::MicrophoneError error) {
    if (!in_room()) {
        // The failure can arrive before the join's outcome has been applied. It is kept, a later
        // one replacing it, and the empty key means no toast yet.
        pending_microphone_failure_ = error;
        return std::nullopt;
    }
    guilds_->apply(core_guilds::SourceEvent::MicrophoneFailed{error});
    room_feedback_.play("mutar");
    trigger_mascot("mic-off");
    refresh_mascot_state();
    sync_mascot();
    return microphone_key(error);
}

std::optional<std::string_view> Shell::require_update() {
    // Once the update is required, repeated Outdated answers give no further toast.
    if (updates_->required()) return std::nullopt;
    updates_->require();
    // Only a user in a room gets a message, because the update screen waits until the room is
    // left.
    if (in_room()) return "updates.required.in_room";
    return std::nullopt;
}

}  // namespace app::shell
