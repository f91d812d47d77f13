#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "framework/channel.h"
#include "framework/clock.h"
#include "framework/entity.h"

#include <QString>

namespace feature_room {

enum class TransmitFailure : std::uint8_t { PermissionDenied, SourceGone, Other };

// The text shown for a failed stream: "room.transmit.failed", then the reason when there is one.
QString failure_message(TransmitFailure failure);

// What a stream backend reports about the stream it runs.
struct BackendEvent {
    enum class Kind : std::uint8_t { Started, Stopped, Failed };
    Kind kind = Kind::Started;
    bool local = false;                                // Started: a preview nobody else sees
    TransmitFailure failure = TransmitFailure::Other;  // Failed: why
    bool operator==(const BackendEvent&) const = default;
};

// Captures and sends the user's stream.
class TransmitBackend {
public:
    virtual ~TransmitBackend() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The built-in stream backend: a scripted stream reported through its event channel.
class DemoBackend final : public TransmitBackend {
public:
    DemoBackend(framework::Sender<BackendEvent> events, bool local_preview);
    void start() override;
    void stop() override;
    [[nodiscard]] bool local_preview() const { return local_preview_; }

private:
    framework::Sender<BackendEvent> events_;
    bool local_preview_;
};

struct TransmitState {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct LiveSnapshot {
        bool local = false;
        bool paused = false;
        bool operator==(const LiveSnapshot&) const = default;
    };
    struct Picking {
        std::optional<LiveSnapshot> replacing;
        bool operator==(const Picking&) const = default;
    };
    struct Countdown {
        std::uint32_t remaining = 0;
        bool operator==(const Countdown&) const = default;
    };
    struct Live {
        framework::Instant since;
        bool local = false;
        bool paused = false;
        bool operator==(const Live&) const = default;
    };
    std::variant<Idle, Picking, Countdown, Live> value;
    bool operator==(const TransmitState&) const = default;
};

// What the stream model reports, in tag order.
struct TransmitEvent {
    struct Preparing {};
    struct Live {
        bool local = false;
    };
    struct Ended {};
    struct Paused {
        bool paused = false;
    };
    struct Failed {
        TransmitFailure failure = TransmitFailure::Other;
    };
    struct Cancelled {};
    std::variant<Preparing, Live, Ended, Paused, Failed, Cancelled> value;
};

// The user's stream: picking a source, the countdown, live, stopping.
class Transmit final : public framework::Entity {
    Q_OBJECT
public:
    Transmit(std::unique_ptr<TransmitBackend> backend, framework::Receiver<BackendEvent> events,
             QObject* parent);

    // From Idle or Live opens the source sheet; otherwise nothing.
    void open_sheet();
    // The sheet's choice: from Picking asks the backend to start (this version has no countdown).
    void go_live();
    // Back to Idle from any state; Ended when a stream was live.
    void stop();
    // From Live: closes or opens the eyelid over the stream.
    void set_paused(bool paused);
    // Notifies only when the value changes.
    void set_show_in_stream(bool show);
    // What the backend reported (its channel's handler).
    void on_backend_event(const BackendEvent& event);

    [[nodiscard]] const TransmitState& state() const { return state_; }
    // The stream that counts as live: Live, or Picking over a live stream; none otherwise.
    [[nodiscard]] std::optional<TransmitState::LiveSnapshot> live_stream() const;
    [[nodiscard]] bool show_in_stream() const { return show_in_stream_; }

private:
    std::unique_ptr<TransmitBackend> backend_;
    framework::Receiver<BackendEvent> events_;
    TransmitState state_;
    bool show_in_stream_ = false;
};

}  // namespace feature_room
