/*
 * Decides how a source is searched, labelled and given its starting sound switch, and builds the
 * quality presets. matches() and has_query() both go through normalized_query(), so a query counts
 * as present exactly when matches() stops accepting everything.
 */
#include "feature_room/transmit_source.h"

#include <array>

#include "base/white_space.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room {

bool TransmitSource::default_share_sound() const {
    const auto* w = window();
    return w != nullptr && !w->app.empty() && plays_sound;
}

// Trimming works on UTF-8 bytes, hence the round trip. `trimmed` only points into `utf8`, which
// must live until the result is built.
QString normalized_query(QStringView query) {
    const QByteArray utf8 = query.toUtf8();
    const std::string_view trimmed = base::trim_white_space(std::string_view(utf8.constData(), utf8.size()));
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())).toLower();
}

bool TransmitSource::matches(QStringView query) const {
    const QString needle = normalized_query(query);
    if (needle.isEmpty()) return true;
    const auto* w = window();
    if (w == nullptr) return false;
    // The joining space lets a query run from title into program: "volta 3 corrida" finds the
    // title "Corrida Noturna — Volta 3" of "Corrida Noturna".
    const QString haystack =
        (QString::fromStdString(w->title) + QLatin1Char(' ') + QString::fromStdString(w->app)).toLower();
    return haystack.contains(needle);
}

SourceLabel TransmitSource::label() const {
    using ui_kit::i18n::t_args;
    if (const auto* d = display()) {
        const QString size = QString::fromStdString(d->size);
        return {t_args("room.transmit.display", {{"number", QString::number(d->number)}}),
                d->main ? t_args("room.transmit.main_display", {{"size", size}}) : size};
    }
    // Cannot throw: the display case has returned, and a window is the only other alternative.
    const auto& w = std::get<WindowSource>(kind);
    return {QString::fromStdString(w.title), QString::fromStdString(w.app)};
}

std::vector<QualityPreset> quality_presets(std::span<const std::string_view> ids) {
    std::vector<QualityPreset> presets;
    presets.reserve(ids.size());
    for (const auto id : ids) presets.push_back({std::string(id), id == "auto"});
    return presets;
}

std::vector<QualityPreset> standard_quality_presets() {
    static constexpr std::array<std::string_view, 8> kIds = {"auto",           "motion_720_30", "motion_720",
                                                             "motion_1080_30", "motion_1080",   "motion_1440",
                                                             "motion_native",  "detail_native"};
    return quality_presets(kIds);
}

}  // namespace feature_room
