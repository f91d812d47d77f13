#include "feature_room/transmit.h"

namespace feature_room {

DemoBackend::DemoBackend(framework::Sender<BackendEvent> events, bool local_preview)
    : events_(std::move(events)), local_preview_(local_preview) {}

void DemoBackend::stop() {
    events_.send(BackendEvent{BackendEvent::Kind::Stopped});
}

Transmit::Transmit(std::unique_ptr<TransmitBackend> backend, framework::Receiver<BackendEvent> events,
                   QObject* parent)
    : Entity(parent), backend_(std::move(backend)), events_(std::move(events)) {}

void Transmit::open_sheet() {
    if (std::holds_alternative<TransmitState::Idle>(state_.value)) {
        state_.value = TransmitState::Picking{};
    } else if (const auto* live = std::get_if<TransmitState::Live>(&state_.value)) {
        state_.value = TransmitState::Picking{TransmitState::LiveSnapshot{live->local, live->paused}};
    } else {
        return;
    }
    notify();
}

void Transmit::stop() {
    const bool was_idle = std::holds_alternative<TransmitState::Idle>(state_.value);
    const bool was_live = std::holds_alternative<TransmitState::Live>(state_.value);
    if (was_idle) return;
    state_.value = TransmitState::Idle{};
    if (backend_) backend_->stop();
    if (was_live) emit_event(TransmitEvent{TransmitEvent::Ended{}});
    notify();
}

void Transmit::set_show_in_stream(bool show) {
    if (show == show_in_stream_) return;
    show_in_stream_ = show;
    notify();
}

}  // namespace feature_room
