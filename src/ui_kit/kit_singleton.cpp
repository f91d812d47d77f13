/*
 * Serves the applied kit theme to QML: colours are copied into a property map, while everything
 * else is read from KitTheme at each call. A change there runs refresh(), which updates the map
 * and then emits themeChanged so bindings read the plain properties again. Sizes are kept in rem
 * and scaled by the theme's font size. KitTheme must be initialised before the object is made.
 */
#include "ui_kit/kit_singleton.h"

#include <array>

#include "ui_kit/contrast.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/emoji_text.h"
#include "ui_kit/enter_clicks.h"
#include "ui_kit/kit_theme.h"

namespace ui_kit {
namespace {

struct SizeMetrics {
    qreal height;     // rem
    qreal text;       // rem
    qreal padding_x;  // rem
    qreal icon;       // rem
};

// Extra small, small, medium, large.
constexpr std::array<SizeMetrics, 4> kSizes{{
    {1.5, 0.75, 0.5, 0.875},
    {1.75, 0.8125, 0.625, 0.875},
    {2.25, 0.875, 1.0, 1.0},
    {2.75, 1.0, 1.25, 1.125},
}};

// Sizes out of range are clamped to the nearest step, so -1 gives extra small and 9 gives large.
const SizeMetrics& metrics(int size) {
    const auto index = static_cast<std::size_t>(std::clamp(size, 0, int(kSizes.size()) - 1));
    return kSizes[index];
}

const KitThemeConfig& applied() {
    return KitTheme::get().applied();
}

}  // namespace

KitSingleton::KitSingleton(QObject* parent)
    : QObject(parent),
      colors_(new ReadOnlyPropertyMap(this)),
      kit_changes_(framework::observe(KitTheme::get(), [this] { refresh(); })) {
    // Wherever the kit's buttons are drawn, Enter clicks them.
    EnterClicks::install();
    // Fills the map at once, without waiting for a theme change.
    refresh();
}

KitSingleton* KitSingleton::create(QQmlEngine* engine, QJSEngine* script_engine) {
    Q_UNUSED(engine);
    Q_UNUSED(script_engine);
    return new KitSingleton();
}

// Insertions overwrite and never remove; that is enough because configurations from from_json()
// all hold the same set of keys.
void KitSingleton::refresh() {
    const auto& config = applied();
    for (const auto& [key, color] : config.colors) colors_->insert(QString::fromStdString(key), color);
    emit themeChanged();
}

qreal KitSingleton::rem(qreal n) const {
    return n * font_size();
}
// With a base size of 16, Medium gives 2.25 * 16 = 36 pixels.
qreal KitSingleton::controlHeight(int size) const {
    return rem(metrics(size).height);
}
qreal KitSingleton::textSize(int size) const {
    return rem(metrics(size).text);
}
qreal KitSingleton::paddingX(int size) const {
    return rem(metrics(size).padding_x);
}
qreal KitSingleton::iconSize(int size) const {
    return rem(metrics(size).icon);
}

bool KitSingleton::dark() const {
    return KitTheme::get().is_dark();
}
QString KitSingleton::theme_name() const {
    return QString::fromStdString(applied().name);
}
qreal KitSingleton::font_size() const {
    return applied().font_size;
}
QString KitSingleton::fontFor(const QString& text) const {
    return is_emoji_text(text) ? emoji_font_family() : font_family();
}

QColor KitSingleton::ringOn(const QColor& surface, const QColor& selection) const {
    const auto& colors = applied().colors;
    const auto color = [&](const char* key) {
        const auto found = colors.find(key);
        // A missing key gives an invalid QColor here, where KitThemeConfig::color() would end the
        // process.
        return found != colors.end() ? found->second : QColor();
    };
    const QColor ring = color("ring");
    // In a dark theme the foreground is the lighter of the two, so the keys swap places to keep
    // `light` the light end.
    const QColor light = color(dark() ? "foreground" : "background");
    const QColor dark_end = color(dark() ? "background" : "foreground");
    // A fully transparent selection, the default argument, means there is none to stand apart
    // from.
    if (selection.alpha() == 0) return ring_on(surface, ring, light, dark_end);
    return ring_apart(surface, selection, ring, light, dark_end);
}

QString KitSingleton::font_family() const {
    return QString::fromStdString(applied().font_family);
}
qreal KitSingleton::mono_font_size() const {
    return applied().mono_font_size;
}
QString KitSingleton::mono_font_family() const {
    return QString::fromStdString(applied().mono_font_family);
}
qreal KitSingleton::radius() const {
    return qreal(applied().radius);
}
qreal KitSingleton::radius_lg() const {
    return qreal(applied().radius_lg);
}
bool KitSingleton::shadow() const {
    return applied().shadow;
}

}  // namespace ui_kit
