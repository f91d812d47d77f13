/*
 * Copies the token values into QML-readable form once, when the singleton is constructed: three
 * palette maps and plain variant maps for the rest. After that only the choice of active palette
 * is looked up live, on each read of `colors` or `stageMode`. A change in Tokens or KitTheme
 * refills nothing here; it emits colorsChanged, which makes QML bindings read those two properties
 * again.
 */
#include "ui_kit/tokens_singleton.h"

#include "ui_kit/kit_theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit {
namespace {

using tokens::Tokens;

// The map is a QObject child of `parent`, which deletes it, so callers keep a plain pointer.
ReadOnlyPropertyMap* palette_map(const tokens::TokenColors& palette, QObject* parent) {
    auto* map = new ReadOnlyPropertyMap(parent);
    palette.for_each_role(
        [map](std::string_view key, const QColor& color) { map->insert(qml_role_name(key), color); });
    return map;
}

QVariantMap elevation(const ElevationTokens& tokens) {
    return {{"y", double(tokens.y)}, {"blur", double(tokens.blur)}, {"spread", double(tokens.spread)}};
}

// count() may return a plain long, which QVariant has no constructor for; the cast selects the
// qlonglong one.
qlonglong milliseconds(std::chrono::milliseconds duration) {
    return qlonglong(duration.count());
}

}  // namespace

QString qml_role_name(std::string_view key) {
    QString name;
    bool upper = false;
    for (const char c : key) {
        // A dash is dropped and only marks the next character: in "avatar-2-foreground" the 2 has
        // no upper case but still clears the mark, and the second dash raises the f. Doubled
        // dashes act as one, and a trailing dash vanishes.
        if (c == '-') {
            upper = true;
            continue;
        }
        name += upper ? QChar(c).toUpper() : QChar(c);
        upper = false;
    }
    return name;
}

TokensSingleton::TokensSingleton(QObject* parent) : QObject(parent) {
    Tokens& tokens = Tokens::get();
    light_ = palette_map(tokens.light(), this);
    dark_ = palette_map(tokens.dark(), this);
    stage_ = palette_map(tokens.stage(), this);
    const auto& radii = tokens.radii();
    radii_ = QVariantMap{{"xs", double(radii.xs)},       {"sm", double(radii.sm)}, {"md", double(radii.md)},
                         {"plate", double(radii.plate)}, {"lg", double(radii.lg)}, {"xl", double(radii.xl)}};
    const auto& fonts = tokens.fonts();
    fonts_ = QVariantMap{{"sans", fonts.sans}, {"display", fonts.display}, {"mono", fonts.mono}};
    const auto& durations = tokens.durations();
    durations_ = QVariantMap{{"fast", milliseconds(durations.fast)},
                             {"base", milliseconds(durations.base)},
                             {"slow", milliseconds(durations.slow)},
                             {"blink", milliseconds(durations.blink)},
                             {"light", milliseconds(durations.light)}};
    const auto& easings = tokens.easings();
    easings_ = QVariantMap{{qml_role_name("out-expo"), easings.out_expo.qml_bezier_curve()},
                           {qml_role_name("in-out-quart"), easings.in_out_quart.qml_bezier_curve()},
                           {qml_role_name("snap"), easings.snap.qml_bezier_curve()},
                           {qml_role_name("blink"), easings.blink.qml_bezier_curve()}};
    const auto& shadows = tokens.shadows();
    shadows_ = QVariantMap{{"sm", elevation(shadows.sm)},
                           {"md", elevation(shadows.md)},
                           {"lg", elevation(shadows.lg)},
                           {"xl", elevation(shadows.xl)}};
    tokens_changes_ = framework::observe(tokens, [this] { emit colorsChanged(); });
    kit_changes_ = framework::observe(KitTheme::get(), [this] { emit colorsChanged(); });
}

TokensSingleton* TokensSingleton::create(QQmlEngine* engine, QJSEngine* script_engine) {
    Q_UNUSED(engine);
    Q_UNUSED(script_engine);
    // Created without a parent because the QML engine takes ownership of the object.
    return new TokensSingleton();
}

QVariant TokensSingleton::colors_map() const {
    const Tokens& tokens = Tokens::get();
    // The active palette is recognised by address, not by its colours, so palettes with equal
    // values stay distinct. An address matching neither stage nor dark yields light.
    const tokens::TokenColors* active = &Tokens::colors();
    if (active == &tokens.stage()) return stage_map();
    return active == &tokens.dark() ? dark_map() : light_map();
}

bool TokensSingleton::stage_mode() const {
    return Tokens::get().stage_mode();
}

}  // namespace ui_kit
