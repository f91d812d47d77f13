#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QString>
#include <QUrl>

#include "feature_room/transmit_source.h"
#include "framework/channel.h"

class QWindow;

namespace feature_room {

enum class TransmitFailure : std::uint8_t { PermissionDenied, SourceGone, Other };

// The name the log shows: "PermissionDenied", "SourceGone", "Other".
std::string_view failure_name(TransmitFailure failure);
// The text shown for a failed stream: "room.transmit.failed", then the reason when there is one.
QString failure_message(TransmitFailure failure);

// What a start or a switch asks of the backend.
struct TransmitRequest {
    std::string source_id;
    std::string quality_id;
    bool share_sound = false;
    // False: this program's windows are left out of a streamed display.
    bool show_in_stream = false;
    bool operator==(const TransmitRequest&) const = default;
};

// A new picture for one source.
struct PreviewUpdate {
    std::string source_id;
    SourcePreview preview;
    std::uint8_t preview_style = 0;
};

struct StreamTelemetry {
    double fps = 0.0;
    double mbps = 0.0;
    bool operator==(const StreamTelemetry&) const = default;
};

// What a backend reports, in tag order.
struct BackendEvent {
    struct Sources {
        std::vector<TransmitSource> sources;
    };
    struct Previews {
        std::vector<PreviewUpdate> updates;
    };
    struct Prepared {};
    struct Notice {};
    // The stream is on (or resumed); `local`: a preview nobody else sees.
    struct Live {
        bool local = false;
    };
    struct Failed {
        TransmitFailure failure = TransmitFailure::Other;
    };
    // The backend ended the stream by itself.
    struct Ended {};
    std::variant<Sources, Previews, Prepared, Notice, Live, Failed, Ended> value;
};

using BackendSender = framework::Sender<BackendEvent>;

// Captures, encodes and sends the person's stream. Called on the main thread only and never
// blocking; whatever happens later comes back as a BackendEvent, which may be posted from any thread.
class TransmitBackend {
public:
    virtual ~TransmitBackend() = default;
    // Posts the capturable displays and windows as one Sources.
    virtual void refresh_sources(bool show_in_stream) = 0;
    // In display order, the recommended one marked.
    virtual std::vector<QualityPreset> quality_presets() = 0;
    // Gets ready for `request`; Prepared or Failed follows.
    virtual void prepare(const TransmitRequest& request) = 0;
    // Starts sending; Live or Failed follows.
    virtual void go_live() = 0;
    // Pausing posts nothing; a resume is confirmed by Live.
    virtual void set_paused(bool paused) = 0;
    // Switches capture without stopping; Live follows.
    virtual void swap(const TransmitRequest& request) = 0;
    // Ends everything; no event is required.
    virtual void stop() = 0;
    // A picture of what is captured now (an image address), or none: the views fall back to the
    // source's own preview.
    virtual std::optional<QUrl> live_preview(QWindow* window) = 0;
    // The current send rate, or none.
    virtual std::optional<StreamTelemetry> telemetry() = 0;
};

// The seven demo sources: two displays, then five windows.
std::vector<TransmitSource> demo_sources();

// The program's only backend: answers every command at once with canned events.
class DemoBackend final : public TransmitBackend {
public:
    DemoBackend(BackendSender sender, bool local_preview);

    void refresh_sources(bool show_in_stream) override;
    std::vector<QualityPreset> quality_presets() override;
    void prepare(const TransmitRequest& request) override;
    void go_live() override;
    void set_paused(bool paused) override;
    void swap(const TransmitRequest& request) override;
    void stop() override;
    std::optional<QUrl> live_preview(QWindow* window) override;
    std::optional<StreamTelemetry> telemetry() override;

    [[nodiscard]] bool local_preview() const { return local_preview_; }

private:
    BackendSender sender_;
    bool local_preview_;
};

}  // namespace feature_room
