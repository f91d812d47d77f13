/*
 * Turns the raw token maps into typed palettes, fonts, durations and easing curves, and serves the
 * active palette at run time. build_tokens reads the dark and light colours through one role
 * table, derives the stage palette from the dark one and stops at the first token that is missing
 * or unreadable. The finished Tokens becomes a global, and Tokens::colors chooses among the three
 * palettes on each call from stage mode and the kit's mode. Tokens only stores the switches and
 * notifies; ui_kit::theme moves the kit to match.
 */
#include "ui_kit/tokens.h"

#include <fmt/format.h>

#include "framework/globals.h"
#include "ui_kit/color.h"
#include "ui_kit/kit_theme.h"

namespace ui_kit::tokens {
namespace {

// Pairs a token key with a pointer to the palette field it fills. The same table drives reading in
// from_map and visiting in for_each_role, so both keep one order. A field without a row would stay
// an invalid colour and never be visited.
struct NamedRole {
    std::string_view key;
    QColor TokenColors::* field;
};

// The roles in their order; the four avatar pairs follow them.
constexpr std::array<NamedRole, 43> kNamedRoles{{
    {"background", &TokenColors::background},
    {"surface-1", &TokenColors::surface_1},
    {"surface-2", &TokenColors::surface_2},
    {"surface-3", &TokenColors::surface_3},
    {"surface-4", &TokenColors::surface_4},
    {"text-primary", &TokenColors::text_primary},
    {"text-secondary", &TokenColors::text_secondary},
    {"text-muted", &TokenColors::text_muted},
    {"border", &TokenColors::border},
    {"border-strong", &TokenColors::border_strong},
    {"brand", &TokenColors::brand},
    {"brand-foreground", &TokenColors::brand_foreground},
    {"brand-soft", &TokenColors::brand_soft},
    {"brand-bright", &TokenColors::brand_bright},
    {"live", &TokenColors::live},
    {"live-foreground", &TokenColors::live_foreground},
    {"live-soft", &TokenColors::live_soft},
    {"live-glow", &TokenColors::live_glow},
    {"destructive", &TokenColors::destructive},
    {"destructive-foreground", &TokenColors::destructive_foreground},
    {"destructive-soft", &TokenColors::destructive_soft},
    {"q-good", &TokenColors::q_good},
    {"q-fair", &TokenColors::q_fair},
    {"q-poor", &TokenColors::q_poor},
    {"overlay-1", &TokenColors::overlay_1},
    {"overlay-2", &TokenColors::overlay_2},
    {"scrim", &TokenColors::scrim},
    {"wordmark", &TokenColors::wordmark},
    {"mark-shade", &TokenColors::mark_shade},
    {"mark-glow", &TokenColors::mark_glow},
    {"stage", &TokenColors::stage},
    {"stage-surface", &TokenColors::stage_surface},
    {"stage-border", &TokenColors::stage_border},
    {"stage-text", &TokenColors::stage_text},
    {"stage-text-secondary", &TokenColors::stage_text_secondary},
    {"stage-mark", &TokenColors::stage_mark},
    {"stage-mark-pupil", &TokenColors::stage_mark_pupil},
    {"stage-mark-glow", &TokenColors::stage_mark_glow},
    {"stage-live", &TokenColors::stage_live},
    {"stage-control", &TokenColors::stage_control},
    {"stage-control-active", &TokenColors::stage_control_active},
    {"stage-overlay", &TokenColors::stage_overlay},
    {"stage-live-soft", &TokenColors::stage_live_soft},
}};

constexpr std::string_view kNotInstalled = "ui_kit::theme::install runs before any view renders";
// A factor on the border's own alpha, not a new alpha: a border at 0.2 ends at 0.09 and an opaque
// one at 0.45.
constexpr float kStageBorderAlpha = 0.45F;

// Separates an absent key from a value that does not parse. The second error quotes the offending
// text, so the token can be found without a debugger.
base::Result<QColor> read_role(const ColorMap& map, const std::string& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::unexpected(base::Error(fmt::format("token `{}` is missing", key)));
    auto color = parse_color(found->second);
    if (!color) {
        return std::unexpected(
            color.error().context(fmt::format("token `{}` is not a color: {}", key, found->second)));
    }
    return *color;
}

// Light and dark use the same keys, so an error from from_map alone does not tell which map it
// came from; the context adds that.
base::Result<TokenColors> read_palette(const ColorMap& map, std::string_view context) {
    auto palette = TokenColors::from_map(map);
    if (!palette) return std::unexpected(palette.error().context(std::string(context)));
    return palette;
}

// Takes the colour by value, so the palette it came from is untouched. A factor between 0 and 1
// keeps the result within the range setAlphaF accepts.
QColor at_alpha_fraction(QColor color, float factor) {
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

// Starts as a copy of the dark palette, so every role not overridden here looks as in dark mode.
// The first surface takes the "stage" colour and both borders become fainter.
TokenColors stage_palette(const TokenColors& dark) {
    TokenColors stage = dark;
    stage.surface_1 = dark.stage;
    stage.border = at_alpha_fraction(dark.border, kStageBorderAlpha);
    stage.border_strong = at_alpha_fraction(dark.border_strong, kStageBorderAlpha);
    return stage;
}

base::Result<std::chrono::milliseconds> duration(const MotionTokens& motion, const std::string& key) {
    const auto found = motion.durations.find(key);
    if (found == motion.durations.end()) {
        return std::unexpected(base::Error(fmt::format("duration `{}` is missing", key)));
    }
    // Durations beyond what a signed millisecond count holds are no design value; keep the longest one.
    const auto limit = static_cast<std::uint64_t>(std::chrono::milliseconds::max().count());
    // The minimum is taken while the value is still unsigned. With a 64-bit count, 2^63 is cut to
    // 2^63 - 1 here; cast first, it would turn negative.
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(std::min(found->second, limit)));
}

// Looks up the four control values of a curve. CubicBezier::create may refuse them, and its
// message is wrapped in a new error that names the easing key.
base::Result<CubicBezier> easing(const MotionTokens& motion, const std::string& key) {
    const auto found = motion.easings.find(key);
    if (found == motion.easings.end()) {
        return std::unexpected(base::Error(fmt::format("easing `{}` is missing", key)));
    }
    const auto& [x1, y1, x2, y2] = found->second;
    auto curve = CubicBezier::create(x1, y1, x2, y2);
    if (!curve) return std::unexpected(base::Error(fmt::format("easing `{}`: {}", key, curve.error().text)));
    return curve;
}

QString shared_text(const std::string& text) {
    // Reads the bytes as UTF-8. Later copies of the QString share its data.
    return QString::fromStdString(text);
}

}  // namespace

base::Result<TokenColors> TokenColors::from_map(const ColorMap& map) {
    TokenColors palette;
    for (const auto& role : kNamedRoles) {
        auto color = read_role(map, std::string(role.key));
        if (!color) return std::unexpected(color.error());
        // The member access binds tighter than the pointer-to-member operator, so role.field is
        // taken first and then applied to palette.
        palette.*role.field = *color;
    }
    // Keys count from 1 and the array from 0: n = 2 reads "avatar-2" and "avatar-2-foreground"
    // into avatars[1]. Four pairs and the 43 named roles make up the 51.
    for (std::size_t n = 1; n <= palette.avatars.size(); ++n) {
        auto background = read_role(map, fmt::format("avatar-{}", n));
        if (!background) return std::unexpected(background.error());
        auto foreground = read_role(map, fmt::format("avatar-{}-foreground", n));
        if (!foreground) return std::unexpected(foreground.error());
        palette.avatars[n - 1] = {*background, *foreground};
    }
    return palette;
}

void TokenColors::for_each_role(const std::function<void(std::string_view, const QColor&)>& visit) const {
    for (const auto& role : kNamedRoles) visit(role.key, this->*role.field);
    for (std::size_t n = 1; n <= avatars.size(); ++n) {
        // The avatar keys are temporary strings that live only until visit returns. A visitor that
        // wants to keep a key must copy it, not store the view.
        visit(fmt::format("avatar-{}", n), avatars[n - 1].background);
        visit(fmt::format("avatar-{}-foreground", n), avatars[n - 1].foreground);
    }
}

// Returns a reference, so callers need no null check; fatal takes care of the case where no global
// is set.
Tokens& Tokens::get() {
    Tokens* tokens = framework::try_global<Tokens>();
    if (tokens == nullptr) base::fatal(kNotInstalled);
    return *tokens;
}

const TokenColors& Tokens::colors() {
    const Tokens& tokens = get();
    // Has to come before the kit check: stage mode holds the kit dark, so the line below would
    // return the plain dark palette.
    if (tokens.stage_mode_) return tokens.values_.stage;
    // Asks the kit and not the stored appearance, because under System only the kit knows which
    // mode is in effect.
    return KitTheme::get().is_dark() ? tokens.values_.dark : tokens.values_.light;
}

void Tokens::store_appearance(Appearance appearance) {
    // Written before notify, so that an observer reading the preference gets the new value.
    appearance_ = appearance;
    notify();
}

void Tokens::store_stage_mode(bool on) {
    // As with the appearance, the new state is in place before the observers hear of it. The kit's
    // mode is not touched here; theme::set_stage_mode does that next.
    stage_mode_ = on;
    notify();
}

// Gathers every part in locals and creates the Tokens object last, so a failure returns just the
// error and no half-filled object.
base::Result<std::unique_ptr<Tokens>> build_tokens(const DesignTokens& tokens) {
    auto dark = read_palette(tokens.colors.dark, "dark colors");
    if (!dark) return std::unexpected(dark.error());
    auto light = read_palette(tokens.colors.light, "light colors");
    if (!light) return std::unexpected(light.error());

    const auto& scales = tokens.scales;
    const Fonts fonts{shared_text(scales.fonts.sans), shared_text(scales.fonts.display),
                      shared_text(scales.fonts.mono)};

    Durations durations;
    // Maps each key to the address of the field it fills, so that one loop handles lookup and
    // errors. The pointers refer to the local durations, which is copied into the result only
    // after the loop.
    const std::array<std::pair<const char*, std::chrono::milliseconds*>, 5> duration_keys{{
        {"fast", &durations.fast},
        {"base", &durations.base},
        {"slow", &durations.slow},
        {"blink", &durations.blink},
        {"light", &durations.light},
    }};
    for (const auto& [key, target] : duration_keys) {
        auto value = duration(scales.motion, key);
        if (!value) return std::unexpected(value.error());
        *target = *value;
    }

    // The four curves are passed to Easings by position below, so their order there must match the
    // member order of the struct.
    auto out_expo = easing(scales.motion, "out-expo");
    if (!out_expo) return std::unexpected(out_expo.error());
    auto in_out_quart = easing(scales.motion, "in-out-quart");
    if (!in_out_quart) return std::unexpected(in_out_quart.error());
    auto snap = easing(scales.motion, "snap");
    if (!snap) return std::unexpected(snap.error());
    auto blink = easing(scales.motion, "blink");
    if (!blink) return std::unexpected(blink.error());

    // Must be derived before the dark palette is moved from in the next statement.
    TokenColors stage = stage_palette(*dark);
    // Designated initialisers have to follow the declaration order of Tokens::Values, so a new
    // member goes in the same place in both.
    return std::make_unique<Tokens>(Tokens::Values{
        .light = std::move(*light),
        .dark = std::move(*dark),
        .stage = std::move(stage),
        .radii = scales.radii,
        .fonts = fonts,
        .durations = durations,
        .easings = {*out_expo, *in_out_quart, *snap, *blink},
        .shadows = scales.shadows,
    });
}

}  // namespace ui_kit::tokens
