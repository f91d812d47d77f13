/*
 * Turns the room bar's state into translated texts and a mascot. The functions keep nothing
 * between calls; apart from their arguments they depend only on the active language. Where several
 * conditions hold at once, the order of the tests decides which one shows.
 */
#include "feature_room/room_bar_texts.h"

#include "core_i18n/number_format.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room {

using ui_kit::i18n::t;
using ui_kit::mascot::MascotState;

QString status_text(const BarState& state) {
    if (state.on_air) {
        return t(state.on_air->local    ? "room.transmit.status.local"
                 : state.on_air->paused ? "room.transmit.status.paused"
                                        : "room.transmit.status.live");
    }
    if (state.failure) return failure_message(*state.failure);
    if (state.reconnecting) return t("room.reconnecting");
    return t(state.microphone ? "room.microphone.on" : "room.microphone.off");
}

MascotState derived_mascot(const BarState& state) {
    // A paused stream falls through, so the mascot shows the connection or the microphone instead;
    // an unpaused local preview counts as live. A failure has no mascot of its own.
    if (state.on_air && !state.on_air->paused) return MascotState::Live;
    if (state.reconnecting) return MascotState::Reconnecting;
    return state.microphone ? MascotState::Listening : MascotState::Muted;
}

QString badge_label(const OnAir& on_air) {
    return t(on_air.local    ? "room.transmit.local"
             : on_air.paused ? "room.transmit.paused"
                             : "room.transmit.on_air");
}

QString elapsed_text(framework::Instant now, framework::Instant since) {
    // Fractions are cut, so 59.9 s still reads "00:59".
    const auto seconds =
        now < since ? 0 : std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
    const auto two = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // 425 s gives 7 and 5, so "07:05". 3723 s gives 1 hour, 62 % 60 = 2 minutes and 3 seconds, so
    // "1:02:03", with the hour unpadded.
    if (seconds < 3600) return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    return QString::number(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') +
           two(seconds % 60);
}

QString telemetry_text(double fps, double mbps) {
    const auto language = ui_kit::i18n::language();
    // The frame rate is shown without decimals and the bit rate with one.
    return ui_kit::i18n::t_args(
        "room.transmit.telemetry",
        {{"fps", QString::fromStdString(core_i18n::format_decimal(language, fps, 0))},
         {"mbps", QString::fromStdString(core_i18n::format_decimal(language, mbps, 1))}});
}

}  // namespace feature_room
