/*
 * Stands in for a real backend in tests: each command becomes one line of text in a shared log, in
 * call order, and nothing is answered. The log is held by shared pointer, so a test can still read
 * it, or change the presets and telemetry it serves, after the backend has been handed to its
 * owner. Its mutex guards every access from this class, and tests must take it too.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "feature_room/transmit_backend.h"

namespace feature_room::testing {

// A backend that writes down every call, answers none by itself, and posts whatever a test hands
// it (from any thread) through the real channel.
class RecordingBackend final : public TransmitBackend {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::vector<QualityPreset> presets = standard_quality_presets();
        std::optional<StreamTelemetry> telemetry;
    };

    RecordingBackend(BackendSender sender, std::shared_ptr<Log> log)
        : sender_(std::move(sender)), log_(std::move(log)) {}

    void refresh_sources(bool show_in_stream) override {
        record(std::string("refresh_sources(") + (show_in_stream ? "true" : "false") + ")");
    }
    // Questions such as this one and telemetry() leave no entry in the log, so a compared call
    // list holds commands alone. They return copies made under the lock.
    std::vector<QualityPreset> quality_presets() override {
        std::lock_guard lock(log_->mutex);
        return log_->presets;
    }
    void prepare(const TransmitRequest& r) override { record("prepare(" + text(r) + ")"); }
    void go_live() override { record("go_live"); }
    void set_paused(bool paused) override {
        record(std::string("set_paused(") + (paused ? "true" : "false") + ")");
    }
    void swap(const TransmitRequest& r) override { record("swap(" + text(r) + ")"); }
    void stop() override { record("stop"); }
    std::optional<QUrl> live_preview(QWindow*) override { return std::nullopt; }
    std::optional<StreamTelemetry> telemetry() override {
        std::lock_guard lock(log_->mutex);
        return log_->telemetry;
    }

private:
    // Fields keep a fixed order: source, quality, sound, visibility. A request for "d2" without
    // sound and hidden from the stream ends in ",mute,hidden".
    static std::string text(const TransmitRequest& r) {
        return r.source_id + "," + r.quality_id + "," + (r.share_sound ? "sound" : "mute") + "," +
               (r.show_in_stream ? "shown" : "hidden");
    }
    void record(std::string call) {
        std::lock_guard lock(log_->mutex);
        log_->calls.push_back(std::move(call));
    }

    BackendSender sender_;
    std::shared_ptr<Log> log_;
};

}  // namespace feature_room::testing
