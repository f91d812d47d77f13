// The bridge to the guild source: pushed events through one channel, blocking
// calls on the background executor, their results back on the main thread.
#include "app/shell/shell.h"

#include "framework/executor.h"
#include "platform/log.h"

namespace app::shell {
namespace {

constexpr std::string_view kGuildsTarget = "tavix::shell::guilds";

std::string_view microphone_key(core_guilds::MicrophoneError error) {
    return error == core_guilds::MicrophoneError::NotAllowed ? "guilds.microphone_not_allowed"
                                                             : "guilds.microphone_failed";
}

}  // namespace

void Shell::listen_to_source() {
    auto [sender, receiver] = framework::UnboundedChannel<core_guilds::SourceEvent>::create();
    // The listener only hands the event on: a source may call it under its own lock.
    source_subscription_ = source_->subscribe(
        [sender = std::move(sender)](core_guilds::SourceEvent event) { sender.send(std::move(event)); });
    source_events_ = std::move(receiver);
    source_events_.set_handler([this](core_guilds::SourceEvent event) {
        if (const auto key = on_source_event(std::move(event))) show_key_toast(*key);
    });
}

std::optional<std::string_view> Shell::on_source_event(core_guilds::SourceEvent event) {
    using E = core_guilds::SourceEvent;
    switch (event.tag()) {
        case 0:  // Snapshot
            guilds_->apply(std::move(event));
            return std::nullopt;
        case 1:  // Speaking
        case 2:  // Reconnecting
        case 3:  // VoiceWhileMuted
            room_signals_->apply(event);
            return std::nullopt;
        case 4:  // MicrophoneFailed
            return on_microphone_failed(event.get_if<E::MicrophoneFailed>()->error);
        case 5:  // RoomEnded
            if (!in_room()) return std::nullopt;
            guilds_->apply(std::move(event));
            sound_player_.play_sound("conexao-perdida", sound_pack::Side::Centre);
            return "guilds.room_connection_ended";
        case 6:  // SessionEnded
            if (account_->config()) account_->on_login_refused();
            return std::nullopt;
        default:  // VersionUnsupported
            return require_update();
    }
}

std::optional<std::string_view> Shell::on_microphone_failed(core_guilds::MicrophoneError error) {
    if (!in_room()) {
        pending_microphone_failure_ = error;
        return std::nullopt;
    }
    guilds_->apply(core_guilds::SourceEvent::MicrophoneFailed{error});
    sound_player_.play_sound("mutar", sound_pack::Side::Centre);
    return microphone_key(error);
}

std::optional<std::string_view> Shell::require_update() {
    if (updates_->required()) return std::nullopt;
    updates_->require();
    if (in_room()) return "updates.required.in_room";
    return std::nullopt;
}

void Shell::reload_servers() {
    framework::spawn(
        *background_, framework::Handle<Shell>(this), [source = source_] { return source->snapshot(); },
        [](Shell& shell, core_guilds::SourceResult<core_guilds::Snapshot> result) {
            shell.apply_servers(std::move(result));
        });
}

void Shell::apply_servers(core_guilds::SourceResult<core_guilds::Snapshot> result) {
    if (!result) {
        const auto& error = result.error();
        if (error.kind() == core_guilds::SourceError::Kind::NotSignedIn) {
            account_->on_login_refused();
        } else if (error.kind() == core_guilds::SourceError::Kind::Outdated) {
            updates_->require();
        } else {
            platform::log::warn(kGuildsTarget, "could not read the servers", {{"error", error.display()}});
            home_view_->set_servers_failed(true);
            navigate(CenterView::Home);
        }
        return;
    }
    home_view_->set_servers_failed(false);
    guilds_->apply(core_guilds::SourceEvent::Snapshot{std::move(*result)});
    const auto& servers = guilds_->snapshot().servers;
    if (servers.empty()) {
        navigate(CenterView::Home);
    } else if (!open_server_) {
        open_location(servers.front().id, std::nullopt);
    }
}

void Shell::handle_intent(const core_guilds::Intent& intent) {
    using I = core_guilds::Intent;
    if (update_required_) return;
    platform::log::debug(kGuildsTarget, "intent", {{"intent", core_guilds::debug_form(intent)}});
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
                pending_join_ = core_guilds::JoinedRoom{v.server, v.room};
                run_guild_action(GuildAction::Join, [source = source_, server = v.server, room = v.room] {
                    return source->join_room(server, room);
                });
            } else if constexpr (std::is_same_v<V, I::LeaveRoom>) {
                run_guild_action(GuildAction::Leave, [source = source_] { return source->leave_room(); });
            } else if constexpr (std::is_same_v<V, I::SetMicrophone>) {
                run_guild_action(
                    GuildAction::SetMicrophone,
                    [source = source_, on = v.on] { return source->set_microphone(on); }, v.on);
            } else if constexpr (std::is_same_v<V, I::SetAudio>) {
                run_guild_action(
                    GuildAction::SetAudio, [source = source_, on = v.on] { return source->set_audio(on); },
                    v.on);
            } else if constexpr (std::is_same_v<V, I::SetCamera>) {
                if (auto room = guilds_->room()) {
                    room->camera = v.on;
                    guilds_->set_room(std::move(room));
                }
                sound_player_.play_sound(v.on ? "camera-ligar" : "camera-desligar", sound_pack::Side::Centre);
            } else {
                run_guild_action(
                    GuildAction::SetLive,
                    [source = source_, live = v.live] { return source->set_live(live); }, v.live);
            }
        },
        intent.value);
}

void Shell::run_guild_action(GuildAction action, std::function<core_guilds::SourceResult<void>()> call,
                             bool flag) {
    framework::spawn(*background_, framework::Handle<Shell>(this), std::move(call),
                     [action, flag](Shell& shell, core_guilds::SourceResult<void> result) {
                         shell.finish_guild_action(action, flag, result);
                     });
}

void Shell::finish_guild_action(GuildAction action, bool flag,
                                const core_guilds::SourceResult<void>& result) {
    using Kind = core_guilds::SourceError::Kind;
    if (!result) {
        const auto& error = result.error();
        platform::log::warn(kGuildsTarget, "the source refused a request", {{"error", error.display()}});
        std::optional<std::string_view> key;
        switch (error.kind()) {
            case Kind::Unsupported:
                key = "guilds.rooms_unavailable";
                break;
            case Kind::NotSignedIn:
                if (account_->config()) account_->on_login_refused();
                key = "guilds.session_ended";
                break;
            case Kind::Outdated:
                key = require_update();
                break;
            case Kind::Microphone:
                key = microphone_key(error.microphone_error());
                break;
            default:
                key = "guilds.failed";
                break;
        }
        if (key) {
            sound_player_.play_sound("erro", sound_pack::Side::Centre);
            show_key_toast(*key);
        }
        return;
    }
    switch (action) {
        case GuildAction::Leave:
            guilds_->set_room(std::nullopt);
            sound_player_.play_sound("sair", sound_pack::Side::Centre);
            break;
        case GuildAction::SetMicrophone:
            if (auto room = guilds_->room()) {
                room->microphone = flag;
                guilds_->set_room(std::move(room));
            }
            sound_player_.play_sound(flag ? "desmutar" : "mutar", sound_pack::Side::Centre);
            break;
        case GuildAction::SetAudio:
            if (auto room = guilds_->room()) {
                room->audio = flag;
                guilds_->set_room(std::move(room));
            }
            sound_player_.play_sound(flag ? "reativar-audio" : "ensurdecer", sound_pack::Side::Centre);
            break;
        case GuildAction::Join:
        case GuildAction::JoinToStream:
            if (pending_join_) guilds_->set_room(std::exchange(pending_join_, std::nullopt));
            sound_player_.play_sound("entrar", sound_pack::Side::Centre);
            navigate(CenterView::Room);
            if (const auto failure = std::exchange(pending_microphone_failure_, std::nullopt)) {
                if (const auto key = on_microphone_failed(*failure)) show_key_toast(*key);
            }
            break;
        case GuildAction::MarkRead:
        case GuildAction::SetLive:
            break;
    }
}

}  // namespace app::shell
