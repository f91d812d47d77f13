/*
 * Names stream failures for the log and for the person, and supplies a backend that captures
 * nothing. Its commands reply through the BackendSender during the call itself, with a fixed
 * source list or with the local flag given at construction. Requests are accepted without reading
 * their contents. The backend's fields are set once in the constructor, so its calls need no
 * particular order.
 */
#include "feature_room/transmit_backend.h"

#include "ui_kit/i18n/translations.h"

namespace feature_room {
namespace {

// The number gives the id, so display 1 becomes "tela-1", and the same id keys the made-up
// picture.
TransmitSource display(std::uint32_t number, bool main, std::string size, std::uint8_t style) {
    std::string id = "tela-" + std::to_string(number);
    return {id, DisplaySource{std::move(size), number, main}, PlaceholderPreview{id}, style, false};
}

// `id` is copied into both places rather than moved: the braces are evaluated left to right, so a
// move into the first would leave the preview key without its text.
TransmitSource window(std::string id, std::string title, std::string app, std::uint8_t style, bool sound) {
    return {id, WindowSource{std::move(title), std::move(app)}, PlaceholderPreview{id}, style, sound};
}

}  // namespace

// Without a default label, a compiler that checks enum switches can point out a new failure
// lacking a case.
std::string_view failure_name(TransmitFailure failure) {
    switch (failure) {
        case TransmitFailure::PermissionDenied:
            return "PermissionDenied";
        case TransmitFailure::SourceGone:
            return "SourceGone";
        case TransmitFailure::Other:
            break;
    }
    return "Other";
}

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

std::vector<TransmitSource> demo_sources() {
    return {
        display(1, true, "2560 \u00d7 1440", 2),
        display(2, false, "1920 \u00d7 1080", 0),
        window("j-corrida-noturna", "Corrida Noturna — Volta 3", "Corrida Noturna", 1, true),
        window("j-editor-1", "painel.cpp — Oficina", "Oficina de Código", 0, false),
        window("j-editor-2", "notas da reunião.md — Oficina", "Oficina de Código", 0, false),
        window("j-planilha-gastos", "Gastos do mês — Planilha", "Planilha Solar", 3, false),
        window("j-cartaz-feira", "Cartaz da feira — Prancheta", "Prancheta", 2, false),
    };
}

DemoBackend::DemoBackend(BackendSender sender, bool local_preview)
    : sender_(std::move(sender)), local_preview_(local_preview) {}

void DemoBackend::refresh_sources(bool /*show_in_stream*/) {
    sender_.send({BackendEvent::Sources{demo_sources()}});
}

std::vector<QualityPreset> DemoBackend::quality_presets() {
    return standard_quality_presets();
}

void DemoBackend::prepare(const TransmitRequest& /*request*/) {
    sender_.send({BackendEvent::Prepared{}});
}

void DemoBackend::go_live() {
    sender_.send({BackendEvent::Live{local_preview_}});
}

// A resume sends the same Live as go_live(), carrying the same local flag.
void DemoBackend::set_paused(bool paused) {
    if (!paused) sender_.send({BackendEvent::Live{local_preview_}});
}

void DemoBackend::swap(const TransmitRequest& /*request*/) {
    sender_.send({BackendEvent::Live{local_preview_}});
}

void DemoBackend::stop() {}

std::optional<QUrl> DemoBackend::live_preview(QWindow* /*window*/) {
    return std::nullopt;
}

std::optional<StreamTelemetry> DemoBackend::telemetry() {
    return std::nullopt;
}

}  // namespace feature_room
