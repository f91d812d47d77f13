#include "feature_room/transmit.h"

#include "ui_kit/i18n/translations.h"

namespace feature_room {

QString failure_message(TransmitFailure failure) {
    const QString failed = ui_kit::i18n::t("room.transmit.failed");
    switch (failure) {
        case TransmitFailure::PermissionDenied:
            return failed + QLatin1Char(' ') + ui_kit::i18n::t("room.transmit.permission");
        case TransmitFailure::SourceGone:
            return failed + QLatin1Char(' ') + ui_kit::i18n::t("room.transmit.source_gone");
        case TransmitFailure::Other:
            break;
    }
    return failed;
}

DemoBackend::DemoBackend(framework::Sender<BackendEvent> events, bool local_preview)
    : events_(std::move(events)), local_preview_(local_preview) {}

void DemoBackend::start() {
    events_.send(BackendEvent{BackendEvent::Kind::Started, local_preview_});
}

void DemoBackend::stop() {
    events_.send(BackendEvent{BackendEvent::Kind::Stopped});
}

Transmit::Transmit(std::unique_ptr<TransmitBackend> backend, framework::Receiver<BackendEvent> events,
                   QObject* parent)
    : Entity(parent), backend_(std::move(backend)), events_(std::move(events)) {
    events_.set_handler([this](BackendEvent event) { on_backend_event(event); });
}

std::optional<TransmitState::LiveSnapshot> Transmit::live_stream() const {
    if (const auto* live = std::get_if<TransmitState::Live>(&state_.value)) {
        return TransmitState::LiveSnapshot{live->local, live->paused};
    }
    if (const auto* picking = std::get_if<TransmitState::Picking>(&state_.value)) return picking->replacing;
    return std::nullopt;
}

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

void Transmit::go_live() {
    if (!std::holds_alternative<TransmitState::Picking>(state_.value)) return;
    emit_event(TransmitEvent{TransmitEvent::Preparing{}});
    if (backend_) backend_->start();
}

void Transmit::stop() {
    if (std::holds_alternative<TransmitState::Idle>(state_.value)) return;
    const bool was_live = live_stream().has_value();
    state_.value = TransmitState::Idle{};
    if (backend_) backend_->stop();
    if (was_live) emit_event(TransmitEvent{TransmitEvent::Ended{}});
    notify();
}

void Transmit::set_paused(bool paused) {
    auto* live = std::get_if<TransmitState::Live>(&state_.value);
    if (live == nullptr || live->paused == paused) return;
    live->paused = paused;
    emit_event(TransmitEvent{TransmitEvent::Paused{paused}});
    notify();
}

void Transmit::set_show_in_stream(bool show) {
    if (show == show_in_stream_) return;
    show_in_stream_ = show;
    notify();
}

void Transmit::on_backend_event(const BackendEvent& event) {
    switch (event.kind) {
        case BackendEvent::Kind::Started:
            if (std::holds_alternative<TransmitState::Idle>(state_.value)) return;
            state_.value = TransmitState::Live{framework::system_clock().now(), event.local, false};
            emit_event(TransmitEvent{TransmitEvent::Live{event.local}});
            notify();
            break;
        case BackendEvent::Kind::Failed: {
            if (std::holds_alternative<TransmitState::Idle>(state_.value)) return;
            const bool was_live = live_stream().has_value();
            state_.value = TransmitState::Idle{};
            emit_event(TransmitEvent{TransmitEvent::Failed{event.failure}});
            if (was_live) emit_event(TransmitEvent{TransmitEvent::Ended{}});
            notify();
            break;
        }
        case BackendEvent::Kind::Stopped:
            break;
    }
}

}  // namespace feature_room
