#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QPointer>
#include <QString>

#include "feature_room/preview_images.h"
#include "feature_room/transmit_backend.h"
#include "feature_room/transmit_source.h"
#include "framework/channel.h"
#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/timers.h"

class QWindow;

namespace feature_room {

class TransmitSheet;

// The values of a stream that is on air.
struct LiveSnapshot {
    framework::Instant since;
    bool local = false;  // a preview nobody else sees
    bool paused = false;
    bool operator==(const LiveSnapshot&) const = default;
};

struct TransmitState {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // The source sheet is open; `over_live` holds the stream it may switch.
    struct Picking {
        std::optional<LiveSnapshot> over_live;
        bool operator==(const Picking&) const = default;
    };
    // 0: go-live was sent, the backend's answer is awaited.
    struct Countdown {
        std::uint8_t remaining = 3;
        bool operator==(const Countdown&) const = default;
    };
    struct Live {
        LiveSnapshot stream;
        bool operator==(const Live&) const = default;
    };
    std::variant<Idle, Picking, Countdown, Live> value;
    bool operator==(const TransmitState&) const = default;
};

// What the stream model reports, in tag order.
struct TransmitEvent {
    struct Preparing {
        bool operator==(const Preparing&) const = default;
    };
    struct Live {
        bool local = false;
        bool operator==(const Live&) const = default;
    };
    struct Ended {
        bool operator==(const Ended&) const = default;
    };
    struct Paused {
        bool paused = false;
        bool operator==(const Paused&) const = default;
    };
    struct Failed {
        TransmitFailure failure = TransmitFailure::Other;
        bool operator==(const Failed&) const = default;
    };
    // The backend's Notice, passed on.
    struct Notice {
        bool operator==(const Notice&) const = default;
    };
    std::variant<Preparing, Live, Ended, Paused, Failed, Notice> value;
    bool operator==(const TransmitEvent&) const = default;
};

// Where Transmit takes its time from and keeps its thumbnails; the program's own when unset.
struct TransmitServices {
    framework::Clock* clock = nullptr;
    framework::Timers* timers = nullptr;
    PreviewImages* images = nullptr;
};

// The person's own stream: the source sheet, the countdown, live, paused, switched and ended, over an
// exchangeable backend whose events arrive on a channel. Views read it and drive it only through
// these operations.
class Transmit final : public framework::Entity {
    Q_OBJECT
public:
    static constexpr auto kCountdownTick = std::chrono::seconds(1);
    static constexpr auto kRefreshInterval = std::chrono::seconds(3);

    Transmit(std::unique_ptr<TransmitBackend> backend, framework::Receiver<BackendEvent> events,
             TransmitServices services, QObject* parent);
    ~Transmit() override;

    // From Idle or Live: Picking, the sources asked for, and the sheet shown in `window` (none
    // without a window). Otherwise nothing.
    void open_sheet(QWindow* window);
    void select_source(const std::string& id);
    // Stored as given, even when no preset has that id.
    void select_quality(const std::string& id);
    void set_share_sound(bool share);
    void set_query(const QString& query);
    void set_show_in_stream(bool show);
    // Picking: the countdown from Idle, or the switch over a live stream; otherwise nothing.
    void confirm();
    // Leaves Picking (back to what it was over) or the countdown.
    void cancel();
    // Skips the rest of the countdown.
    void go_live_now();
    // false pauses a live stream; true asks the backend to resume it, once.
    void pause_or_resume(bool resume);
    // Back to Idle from anything.
    void stop();

    [[nodiscard]] const TransmitState& state() const { return state_; }
    [[nodiscard]] bool picking() const {
        return std::holds_alternative<TransmitState::Picking>(state_.value);
    }
    // Live, or Picking over a live stream; none otherwise.
    [[nodiscard]] std::optional<LiveSnapshot> live_view() const;
    [[nodiscard]] const std::vector<TransmitSource>& sources() const { return sources_; }
    [[nodiscard]] const TransmitSource* find_source(const std::string& id) const;
    [[nodiscard]] const std::vector<QualityPreset>& presets() const { return presets_; }
    [[nodiscard]] const std::optional<std::string>& picked() const { return picked_; }
    [[nodiscard]] const std::optional<std::string>& last_source() const { return last_source_; }
    [[nodiscard]] const std::optional<std::string>& current_source() const { return current_source_; }
    [[nodiscard]] const std::optional<std::string>& quality() const { return quality_; }
    [[nodiscard]] bool share_sound() const { return share_sound_; }
    [[nodiscard]] bool show_in_stream() const { return show_in_stream_; }
    [[nodiscard]] const std::optional<TransmitFailure>& failure() const { return failure_; }
    [[nodiscard]] const QString& query() const { return query_; }
    [[nodiscard]] TransmitBackend& backend() const { return *backend_; }
    [[nodiscard]] PreviewImages& images() const { return *images_; }
    // The address a view draws an image preview from.
    [[nodiscard]] static QUrl image_url(const TransmitSource& source);
    [[nodiscard]] bool countdown_ticking() const { return countdown_task_.armed(); }
    [[nodiscard]] bool refreshing() const { return refresh_task_.armed(); }

private:
    enum class Command : std::uint8_t { None, Prepare, GoLive, Pause, Resume, Swap, Stop };

    void on_backend_event(BackendEvent event);
    void on_sources(std::vector<TransmitSource> sources);
    void on_previews(std::vector<PreviewUpdate> updates);
    void on_live(bool local);
    void on_failed(TransmitFailure failure);
    void on_ended();
    void ensure_selection();
    void pick(const TransmitSource& source);
    void refresh_presets();
    [[nodiscard]] std::optional<TransmitRequest> request() const;
    void send(Command command);
    void emit_changes(const std::optional<LiveSnapshot>& before);
    void sync_tasks();
    void start_countdown_task();
    void start_refresh_task();
    bool tick_countdown();
    void take_in(TransmitSource& source);
    void release(const std::optional<SourcePreview>& preview);

    std::unique_ptr<TransmitBackend> backend_;
    framework::Receiver<BackendEvent> events_;
    framework::Clock* clock_;
    framework::Timers* timers_;
    PreviewImages* images_;
    TransmitState state_;
    std::vector<TransmitSource> sources_;
    std::vector<QualityPreset> presets_;
    std::optional<std::string> picked_;
    std::optional<std::string> last_source_;
    std::optional<std::string> current_source_;
    std::optional<std::string> quality_;
    bool share_sound_ = false;
    bool show_in_stream_ = false;
    bool resume_pending_ = false;
    std::optional<TransmitFailure> failure_;
    QString query_;
    framework::Timer countdown_task_;
    framework::Timer refresh_task_;
    QPointer<TransmitSheet> sheet_;
};

}  // namespace feature_room
