/*
 * Keeps the QML room bar in step with the guilds, the room signals and the transmit flow, each of
 * which may be absent. A change in one of them, or in the language, ends in redraw(), and the
 * resulting changed signal runs publish(), which works out the property groups afresh. While a
 * stream is on air a ticker does the same once a second. In the other direction, the press and
 * toggle methods do not write the bar's own state: they call Transmit or emit an Intent, and the
 * outcome shows when the observed objects change.
 */
#include "feature_room/room_bar_view.h"

#include "core_guilds/intent.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room {
namespace {

using core_guilds::Intent;
using ui_kit::i18n::t;
using ui_kit::mascot::MascotState;

constexpr auto kTick = std::chrono::seconds(1);
// Quicker than a person answers what shows: a key pressed sooner was meant for the countdown that was there.
constexpr auto kCountdownKeys = std::chrono::milliseconds(300);

QString toggle_label(std::string_view name, bool on) {
    // Builds the catalog key from its parts: "microphone" and true give "room.microphone.on".
    return t("room." + std::string(name) + (on ? ".on" : ".off"));
}

}  // namespace

RoomBarView::RoomBarView(framework::Handle<core_guilds::Guilds> guilds,
                         framework::Handle<core_guilds::RoomSignals> room_signals,
                         framework::Handle<Transmit> transmit, QObject* parent, RoomBarServices services)
    : Entity(parent),
      guilds_(std::move(guilds)),
      room_signals_(std::move(room_signals)),
      transmit_(std::move(transmit)),
      clock_(services.clock != nullptr ? services.clock : &framework::system_clock()),
      timers_(services.timers != nullptr ? services.timers : &framework::qt_timers()) {
    if (guilds_) subscriptions_ += framework::observe(*guilds_, [this] { redraw(); });
    if (room_signals_) subscriptions_ += framework::observe(*room_signals_, [this] { redraw(); });
    if (transmit_) {
        subscriptions_ += framework::observe(*transmit_, [this] {
            // Before the redraw, so that the texts are built from telemetry that already matches
            // the new stream state.
            sync_telemetry();
            redraw();
        });
    }
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { redraw(); });
    // The stream may already be on air when the bar is made, and no change would announce it.
    sync_telemetry();
    connect(this, &Entity::changed, this, &RoomBarView::publish);
    // Fills the groups once by hand, since no changed signal has arrived yet.
    publish();
}

void RoomBarView::publish() {
    // Values are grouped by what tends to change together, each group with its own signal. The two
    // that move every second on air, elapsed time and telemetry, sit apart in tick_.
    framework::publish(place_, {in_room(), narrow_, place_text()}, this, &RoomBarView::placeChanged);
    framework::publish(mascot_, {caption(), mascot_state_index(), mascot_label()}, this,
                       &RoomBarView::mascotChanged);
    framework::publish(voice_,
                       {microphone(), audio(), camera(), microphone_label(), audio_label(), camera_label()},
                       this, &RoomBarView::voiceChanged);
    framework::publish(stream_, {on_air(), local(), paused(), badge_text()}, this,
                       &RoomBarView::streamChanged);
    framework::publish(tick_, {elapsed(), telemetry()}, this, &RoomBarView::tickChanged);
}

void RoomBarView::redraw() {
    ++redraws_;
    notify();
}

void RoomBarView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    redraw();
}

void RoomBarView::set_mascot(MascotState state, std::optional<QString> caption) {
    // The flag is part of the test because a first push may equal the initial values; it must
    // still count, or the derived mascot would stay in use.
    if (mascot_pushed_ && state == mascot_state_ && caption == mascot_caption_) return;
    mascot_pushed_ = true;
    mascot_state_ = state;
    mascot_caption_ = std::move(caption);
    redraw();
}

MascotState RoomBarView::mascot_state() const {
    return mascot_pushed_ ? mascot_state_ : derived_mascot(bar_state());
}

BarState RoomBarView::bar_state() const {
    BarState state;
    if (transmit_) {
        // Read afresh on each call, so nothing here can lag behind Transmit.
        if (const auto live = transmit_->live_view())
            state.on_air = OnAir{live->since, live->local, live->paused};
        state.failure = transmit_->failure();
    }
    state.reconnecting = room_signals_ && room_signals_->reconnecting();
    // False outside a room, whatever BarState's own default says.
    state.microphone = microphone();
    return state;
}

// Brings the ticker in line with the stream and may be called at any time. Off air it stops the
// ticker and drops the last sample, so the next stream does not begin with old figures.
void RoomBarView::sync_telemetry() {
    if (!on_air()) {
        ticker_.cancel();
        telemetry_.reset();
        return;
    }
    // A running ticker is left alone: restarting it on each Transmit change would push the next
    // tick back again and again.
    if (ticker_.armed()) return;
    telemetry_ = transmit_->backend().telemetry();
    arm_ticker();
}

void RoomBarView::arm_ticker() {
    // The timer fires once per start, so tick() has to arm it again. The callback tests its handle
    // first and does nothing if the bar is gone.
    ticker_ = timers_->start(kTick, [bar = framework::Handle<RoomBarView>(this)] {
        if (bar) bar->tick();
    });
}

// A fresh sample and a redraw, which also moves the elapsed time on; only sync_telemetry stops it.
void RoomBarView::tick() {
    if (transmit_) telemetry_ = transmit_->backend().telemetry();
    redraw();
    arm_ticker();
}

void RoomBarView::toggle_microphone() {
    // Asks for the opposite of what shows now; the label changes only once the guilds report the
    // new state.
    framework::update([&] { emit_event(Intent(Intent::SetMicrophone{!microphone()})); });
}

void RoomBarView::toggle_audio() {
    framework::update([&] { emit_event(Intent(Intent::SetAudio{!audio()})); });
}

void RoomBarView::toggle_camera() {
    framework::update([&] { emit_event(Intent(Intent::SetCamera{!camera()})); });
}

void RoomBarView::press_transmit(QWindow* window) {
    framework::update([&] {
        if (!transmit_) return;
        // One button with two meanings: it ends a stream that is on air and otherwise opens the
        // sheet to start one.
        if (on_air()) {
            transmit_->stop();
        } else {
            transmit_->open_sheet(window);
        }
    });
}

bool RoomBarView::just_on_air() const {
    const auto state = bar_state();
    // With a start at t, a key at t + 299 ms still counts as just on air and one at t + 300 ms
    // does not.
    return state.on_air && clock_->now() - state.on_air->since < kCountdownKeys;
}

void RoomBarView::press_pause() {
    framework::update([&] {
        // Passes the state the person sees at the press, so Transmit knows which of the two is
        // wanted.
        if (transmit_) transmit_->pause_or_resume(paused());
    });
}

void RoomBarView::press_swap(QWindow* window) {
    framework::update([&] {
        // Unlike press_transmit(), this opens the sheet even on air, so the source can be changed
        // without stopping first.
        if (transmit_) transmit_->open_sheet(window);
    });
}

void RoomBarView::leave() {
    framework::update([&] {
        // The stream is stopped before the intent to leave goes out, so the request to stop does
        // not wait on whoever handles the intent.
        if (transmit_) transmit_->stop();
        emit_event(Intent(Intent::LeaveRoom{}));
    });
}

bool RoomBarView::in_room() const {
    return guilds_ && guilds_->room().has_value();
}

QString RoomBarView::place_text() const {
    if (!in_room()) return {};
    const auto place = guilds_->joined_place();
    return ui_kit::i18n::t_args(
        "room.place",
        {{"room", place.room != nullptr ? QString::fromStdString(place.room->name) : QString()},
         {"server", place.server != nullptr ? QString::fromStdString(place.server->name) : QString()}});
}

QString RoomBarView::status() const {
    return status_text(bar_state());
}

QString RoomBarView::caption() const {
    // A pushed caption wins, even an empty one; a push without a caption falls back to the status
    // text.
    return mascot_caption_ ? *mascot_caption_ : status();
}

QString RoomBarView::mascot_label() const {
    return t(mascot_state().catalog_key());
}

bool RoomBarView::microphone() const {
    // in_room() is tested first because room() is empty outside a room; audio() and camera() rely
    // on the same order.
    return in_room() && guilds_->room()->microphone;
}
bool RoomBarView::audio() const {
    return in_room() && guilds_->room()->audio;
}
bool RoomBarView::camera() const {
    return in_room() && guilds_->room()->camera;
}

QString RoomBarView::microphone_label() const {
    return toggle_label("microphone", microphone());
}
QString RoomBarView::audio_label() const {
    return toggle_label("audio", audio());
}
QString RoomBarView::camera_label() const {
    return toggle_label("camera", camera());
}

bool RoomBarView::local() const {
    const auto state = bar_state();
    return state.on_air && state.on_air->local;
}

bool RoomBarView::paused() const {
    const auto state = bar_state();
    return state.on_air && state.on_air->paused;
}

QString RoomBarView::badge_text() const {
    const auto state = bar_state();
    return state.on_air ? badge_label(*state.on_air) : QString();
}

QString RoomBarView::elapsed() const {
    const auto state = bar_state();
    // Taken from the clock at each call, so the text moves on only when something makes the bar
    // publish, on air at least the ticker.
    return state.on_air ? elapsed_text(clock_->now(), state.on_air->since) : QString();
}

QString RoomBarView::telemetry() const {
    // Both tests are needed: the sample can outlast the stream until sync_telemetry() runs, and a
    // stream can be on air with no sample yet.
    if (!telemetry_ || !on_air()) return {};
    return telemetry_text(telemetry_->fps, telemetry_->mbps);
}

}  // namespace feature_room
