#pragma once

#include <optional>

#include <QString>
#include <QWindow>

#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "feature_room/room_bar_texts.h"
#include "feature_room/transmit.h"
#include "framework/clock.h"
#include "framework/concern_state.h"
#include "framework/entity.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "ui_kit/mascot/mascot_state.h"

namespace feature_room {

// Where the bar takes its time from; the program's own when unset.
struct RoomBarServices {
    framework::Clock* clock = nullptr;
    framework::Timers* timers = nullptr;
};

// The bar at the window's foot while the person is in a room: the mascot, where the person is, a status
// line, the stream's badge and telemetry while on air, the voice toggles, the stream button and leave.
// Reads Guilds, RoomSignals and Transmit; emits Intent events and drives the stream through Transmit.
class RoomBarView final : public framework::Entity {
    Q_OBJECT
    Q_PROPERTY(bool inRoom READ in_room NOTIFY placeChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY placeChanged)
    Q_PROPERTY(QString placeText READ place_text NOTIFY placeChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY mascotChanged)
    Q_PROPERTY(int mascotState READ mascot_state_index NOTIFY mascotChanged)
    Q_PROPERTY(QString mascotLabel READ mascot_label NOTIFY mascotChanged)
    Q_PROPERTY(bool microphone READ microphone NOTIFY voiceChanged)
    Q_PROPERTY(bool audio READ audio NOTIFY voiceChanged)
    Q_PROPERTY(bool camera READ camera NOTIFY voiceChanged)
    Q_PROPERTY(QString microphoneLabel READ microphone_label NOTIFY voiceChanged)
    Q_PROPERTY(QString audioLabel READ audio_label NOTIFY voiceChanged)
    Q_PROPERTY(QString cameraLabel READ camera_label NOTIFY voiceChanged)
    Q_PROPERTY(bool onAir READ on_air NOTIFY streamChanged)
    Q_PROPERTY(bool local READ local NOTIFY streamChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY streamChanged)
    Q_PROPERTY(QString badgeLabel READ badge_text NOTIFY streamChanged)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY tickChanged)
    // Empty while there is no sample.
    Q_PROPERTY(QString telemetry READ telemetry NOTIFY tickChanged)
public:
    RoomBarView(framework::Handle<core_guilds::Guilds> guilds,
                framework::Handle<core_guilds::RoomSignals> room_signals,
                framework::Handle<Transmit> transmit, QObject* parent, RoomBarServices services = {});

    void set_narrow(bool narrow);
    [[nodiscard]] bool narrow() const { return narrow_; }
    // The Shell's mascot and its cue's label; redraws only when either differs.
    void set_mascot(ui_kit::mascot::MascotState state, std::optional<QString> caption);
    // The pushed state, or the derived one before the first push.
    [[nodiscard]] ui_kit::mascot::MascotState mascot_state() const;
    [[nodiscard]] const std::optional<QString>& mascot_caption() const { return mascot_caption_; }
    // Runs the telemetry ticker exactly while the stream is on air.
    void sync_telemetry();
    [[nodiscard]] bool ticking() const { return ticker_.armed(); }
    [[nodiscard]] int redraws() const { return redraws_; }

    // The drawing's buttons.
    Q_INVOKABLE void toggle_microphone();
    Q_INVOKABLE void toggle_audio();
    Q_INVOKABLE void toggle_camera();
    // Stop on air, else open the source sheet over `window`.
    Q_INVOKABLE void press_transmit(QWindow* window);
    // The stream went live a moment ago: a key pressed now was meant for the countdown that just ended.
    Q_INVOKABLE bool just_on_air() const;
    Q_INVOKABLE void press_pause();
    Q_INVOKABLE void press_swap(QWindow* window);
    Q_INVOKABLE void leave();

    [[nodiscard]] bool in_room() const;
    [[nodiscard]] QString place_text() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString caption() const;
    [[nodiscard]] int mascot_state_index() const { return static_cast<int>(mascot_state().index()); }
    [[nodiscard]] QString mascot_label() const;
    [[nodiscard]] bool microphone() const;
    [[nodiscard]] bool audio() const;
    [[nodiscard]] bool camera() const;
    [[nodiscard]] QString microphone_label() const;
    [[nodiscard]] QString audio_label() const;
    [[nodiscard]] QString camera_label() const;
    [[nodiscard]] bool on_air() const { return bar_state().on_air.has_value(); }
    [[nodiscard]] bool local() const;
    [[nodiscard]] bool paused() const;
    [[nodiscard]] QString badge_text() const;
    [[nodiscard]] QString elapsed() const;
    [[nodiscard]] QString telemetry() const;

signals:
    // One a concern, each emitted when the notification is delivered and one of its values differs.
    void placeChanged();
    void mascotChanged();
    void voiceChanged();
    void streamChanged();
    void tickChanged();

private:
    struct Place {
        bool in_room = false;
        bool narrow = false;
        QString text;
        bool operator==(const Place&) const = default;
    };
    struct Mascot {
        QString caption;
        int state = -1;
        QString label;
        bool operator==(const Mascot&) const = default;
    };
    struct Voice {
        bool microphone = false;
        bool audio = false;
        bool camera = false;
        QString microphone_label;
        QString audio_label;
        QString camera_label;
        bool operator==(const Voice&) const = default;
    };
    struct Stream {
        bool on_air = false;
        bool local = false;
        bool paused = false;
        QString badge;
        bool operator==(const Stream&) const = default;
    };
    struct Tick {
        QString elapsed;
        QString telemetry;
        bool operator==(const Tick&) const = default;
    };

    // Emits the signal of each concern whose values differ from what was published.
    void publish();
    [[nodiscard]] BarState bar_state() const;
    void redraw();
    void tick();
    void arm_ticker();

    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Handle<core_guilds::RoomSignals> room_signals_;
    framework::Handle<Transmit> transmit_;
    framework::Clock* clock_;
    framework::Timers* timers_;
    framework::Subscriptions subscriptions_;
    bool narrow_ = false;
    bool mascot_pushed_ = false;
    ui_kit::mascot::MascotState mascot_state_;
    std::optional<QString> mascot_caption_;
    std::optional<StreamTelemetry> telemetry_;
    framework::Timer ticker_;
    int redraws_ = 0;
    framework::ConcernState<Place> place_;
    framework::ConcernState<Mascot> mascot_;
    framework::ConcernState<Voice> voice_;
    framework::ConcernState<Stream> stream_;
    framework::ConcernState<Tick> tick_;
};

}  // namespace feature_room
