// The events the guild source pushes: one channel onto the main thread, each
// applied in push order, and the read mark that follows unread messages.
#include "app/shell/log_targets.h"
#include "app/shell/shell.h"

#include <algorithm>

#include "platform/log.h"

namespace app::shell {
namespace {

using std::chrono_literals::operator""ms;

// How long the speaking-while-muted hint stays after the last such event.
constexpr auto kVoiceWhileMutedHint = 4200ms;

// The result points into the snapshot passed in, so it must not be kept beyond that snapshot. Null
// covers both an unknown server and an unknown channel.
const core_guilds::Channel* find_channel(const core_guilds::Snapshot& snapshot,
                                         const core_guilds::ChannelKey& key) {
    const core_guilds::Server* server = snapshot.server(key.first);
    if (server == nullptr) return nullptr;
    const auto channel = std::ranges::find(server->channels, key.second, &core_guilds::Channel::id);
    return channel == server->channels.end() ? nullptr : &*channel;
}

// Mentions count on their own: a channel with 0 unread and 2 mentions still needs a mark.
bool needs_reading(const core_guilds::Channel& channel) {
    return channel.unread != 0 || channel.mentions != 0;
}

// Works on its own copy and clears one flag, so a reconnection or someone speaking at that moment
// is kept.
core_guilds::RoomSignalsState without_voice_hint(core_guilds::RoomSignalsState state) {
    state.voice_while_muted = false;
    return state;
}

}  // namespace

void Shell::listen_to_source() {
    auto [sender, receiver] = framework::UnboundedChannel<core_guilds::SourceEvent>::create();
    // The listener only hands the event on: a source may call it under its own lock.
    source_subscription_ = source_->subscribe(
        [sender = std::move(sender)](core_guilds::SourceEvent event) { sender.send(std::move(event)); });
    source_events_ = std::move(receiver);
    source_events_.set_handler([this](core_guilds::SourceEvent event) {
        // Events may still be queued when the window is gone; closing the receiver here ends the
        // delivery before anything touches the views.
        if (!window_) {
            source_events_.close();
            return;
        }
        if (const auto key = on_source_event(std::move(event))) show_key_toast(*key);
    });
}

// Applies one event and returns the translation key of the toast it calls for, or nullopt for
// none. The event is taken by value so the snapshot can be moved out of it.
std::optional<std::string_view> Shell::on_source_event(core_guilds::SourceEvent event) {
    using E = core_guilds::SourceEvent;
    return std::visit(
        [&](auto& kind) -> std::optional<std::string_view> {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, E::Snapshot>) {
                // Runs before apply, so the sides are read while guilds_ still holds the previous
                // snapshot.
                refresh_room_sides();
                // The servers read: Home's "could not be loaded" goes, whoever's reading it was.
                home_view_->set_servers_failed(false);
                guilds_->apply(std::move(kind));
                // Must follow apply, because it looks for unread messages in the snapshot guilds_
                // holds.
                mark_open_channel_if_unread();
                return std::nullopt;
            } else if constexpr (std::is_same_v<K, E::Speaking> || std::is_same_v<K, E::Reconnecting> ||
                                 std::is_same_v<K, E::VoiceWhileMuted>) {
                // Passes the whole event, which is still intact: only the snapshot branch moves
                // anything out of it.
                apply_room_signal(event);
                if constexpr (std::is_same_v<K, E::VoiceWhileMuted>) on_voice_while_muted();
                return std::nullopt;
            } else if constexpr (std::is_same_v<K, E::MicrophoneFailed>) {
                return on_microphone_failed(kind.error);
            } else if constexpr (std::is_same_v<K, E::RoomEnded>) {
                return end_room_from_source();
            } else if constexpr (std::is_same_v<K, E::SessionEnded>) {
                if (swappable_) account_->on_login_refused();
                return std::nullopt;
            } else {
                // A kind added to SourceEvent without a branch above stops the build here.
                static_assert(std::is_same_v<K, E::VersionUnsupported>, "a source event kind is unhandled");
                return require_update();
            }
        },
        event.value);
}

// Cues follow the change in reconnecting(), not the event: a second Reconnecting event that leaves
// it true plays nothing, and a Speaking event that leaves it alone returns early.
void Shell::apply_room_signal(const core_guilds::SourceEvent& event) {
    const bool was_reconnecting = room_signals_->reconnecting();
    room_signals_->apply(event);
    const bool reconnecting = room_signals_->reconnecting();
    if (was_reconnecting == reconnecting) return;
    if (reconnecting) {
        room_feedback_.play("reconectando");
        trigger_mascot("sinal");
    } else {
        room_feedback_.reconnected();
        trigger_mascot("reconectado");
    }
    refresh_mascot_state();
    sync_mascot();
}

std::optional<std::string_view> Shell::end_room_from_source() {
    // The user may have left before the event arrived; without a room there is nothing to end and
    // no toast to show.
    if (!in_room()) return std::nullopt;
    // Both calls keep the end-of-stream sound away, so the lost connection is the cue that is
    // heard.
    room_feedback_.drop_pending_stream_end();
    stop_stream_quietly();
    guilds_->apply(core_guilds::SourceEvent::RoomEnded{});
    voice_while_muted_timer_.cancel();
    clear_room_signals();
    room_feedback_.play("conexao-perdida");
    trigger_mascot("saiu");
    return "guilds.room_connection_ended";
}

void Shell::on_voice_while_muted() {
    room_feedback_.play("falando-mutado");
    // The timer may fire after the Shell is destroyed; the QPointer is null by then and the
    // callback returns.
    const QPointer<Shell> self(this);
    voice_while_muted_timer_ = timers_->start(kVoiceWhileMutedHint, [self] {
        if (!self) return;
        self->room_signals_->set(without_voice_hint(self->room_signals_->state()));
    });
}

// Keeps at most one request per unread spell of the shown channel. With 3 unread, the first
// snapshot sends a mark and sets pending_read_; a second one still showing 3 matches it and sends
// nothing; one showing 0 clears it, so the next message is marked again.
void Shell::mark_open_channel_if_unread() {
    const auto& snapshot = guilds_->snapshot();
    // Once the marked channel shows nothing unread, later messages there need a mark of their own.
    if (pending_read_) {
        // A marked channel absent from this snapshot leaves pending_read_ as it is.
        const auto* marked = find_channel(snapshot, *pending_read_);
        if (marked != nullptr && !needs_reading(*marked)) pending_read_.reset();
    }
    const auto shown = navigation_->shown_channel();
    if (!shown) return;
    const auto& key = *shown;
    const auto* channel = find_channel(snapshot, key);
    if (channel == nullptr || !needs_reading(*channel) || pending_read_ == key) return;
    // Set before the request starts, so a snapshot arriving while it runs does not send another.
    pending_read_ = key;
    // The request runs on the background executor, so it holds its own copies of the source and
    // the key and never touches the Shell.
    framework::spawn(
        *background_, framework::Handle<Shell>(this),
        [target = current_source_, key] { return target->mark_read(key.first, key.second); },
        [key, epoch = source_epoch_](Shell& shell, core_guilds::SourceResult<void> result) {
            // Success leaves pending_read_ set; a snapshot showing the channel read is what clears
            // it. On failure, the epoch and key checks keep a late answer from clearing a mark
            // made for another source or channel.
            if (result) return;
            platform::log::warn(kGuildsTarget, "could not mark the open channel read",
                                {{"error", result.error().display()}});
            // Forgotten, so the next snapshot that still shows it unread tries again.
            if (epoch == shell.source_epoch_ && shell.pending_read_ == key) shell.pending_read_.reset();
        });
}

}  // namespace app::shell
