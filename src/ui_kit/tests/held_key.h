#pragma once
// For QML tests: a key held down, as the display sends it on.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <cstdint>
#include <functional>

namespace ui_kit::testing {

// The display repeats a held key as a release and a press of it at one instant, again and again. Qt marks
// the pair as repeats, or not, when the press comes in only after it has read the release.
enum class Repeats : std::uint8_t { Marked, Unmarked };

// Three repeats of Return or Space held down on `window`, with the US keyboard's own keys for them.
// `between` runs between each release and its press, as a busy machine handles the pair apart.
inline void repeat_held_key(QWindow& window, Qt::Key key, Repeats repeats,
                            const std::function<void()>& between = {}) {
    const bool space = key == Qt::Key_Space;
    const quint32 scan_code = space ? 65 : 36;
    // The display's clock, well apart from any other key's.
    static quint64 instant = 1'000'000'000;
    for (int i = 0; i < 3; ++i) {
        instant += 40;
        for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            QKeyEvent event(type, key, Qt::NoModifier, scan_code, 0, 0,
                            space ? QStringLiteral(" ") : QStringLiteral("\r"), repeats == Repeats::Marked);
            event.setTimestamp(instant);
            QCoreApplication::sendEvent(&window, &event);
            if (type == QEvent::KeyRelease && between) between();
        }
    }
}

}  // namespace ui_kit::testing
