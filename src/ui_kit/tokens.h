#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "framework/entity.h"
#include "ui_kit/cubic_bezier.h"
#include "ui_kit/design_tokens.h"

namespace ui_kit::tokens {

enum class Appearance : std::uint8_t { Light = 0, Dark = 1, System = 2 };

struct AvatarColors {
    QColor background;
    QColor foreground;
};

// One palette: a colour per role, each field named after its token key.
struct TokenColors {
    QColor background;
    QColor surface_1, surface_2, surface_3, surface_4;
    QColor text_primary, text_secondary, text_muted;
    QColor border, border_strong;
    QColor brand, brand_foreground, brand_soft, brand_bright;
    QColor live, live_foreground, live_soft, live_glow;
    QColor destructive, destructive_foreground, destructive_soft;
    QColor q_good, q_fair, q_poor;
    QColor overlay_1, overlay_2;
    QColor scrim;
    QColor wordmark;
    QColor mark_shade, mark_glow;
    QColor stage;
    QColor stage_surface, stage_border, stage_text, stage_text_secondary;
    QColor stage_mark, stage_mark_pupil, stage_mark_glow;
    QColor stage_live;
    QColor stage_control, stage_control_active;
    QColor stage_overlay;
    QColor stage_live_soft;
    std::array<AvatarColors, 4> avatars;  // index 0 is "avatar-1"

    // Reads the 51 roles from one colour map of the tokens file, in role order; the first failing role
    // is the error.
    static base::Result<TokenColors> from_map(const ColorMap& map);

    // Every role with its token key ("surface-1", "avatar-2-foreground"), in role order.
    void for_each_role(const std::function<void(std::string_view key, const QColor& color)>& visit) const;
};

struct Fonts {
    QString sans;
    QString display;
    QString mono;
};

struct Durations {
    std::chrono::milliseconds fast{};
    std::chrono::milliseconds base{};
    std::chrono::milliseconds slow{};
    std::chrono::milliseconds blink{};
    std::chrono::milliseconds light{};
};

struct Easings {
    CubicBezier out_expo;
    CubicBezier in_out_quart;
    CubicBezier snap;
    CubicBezier blink;
};

// The run-time design tokens, one application global. The palettes and scales never change after the
// build; the appearance preference and stage mode are changed only through ui_kit::theme, and every
// change notifies the observers.
class Tokens final : public framework::Entity {
    Q_OBJECT
public:
    struct Values {
        TokenColors light;
        TokenColors dark;
        TokenColors stage;
        RadiiTokens radii;
        Fonts fonts;
        Durations durations;
        Easings easings;
        ShadowTokens shadows;
    };

    explicit Tokens(Values values) : values_(std::move(values)) {}

    // The installed global; ends the process when the theme was never installed.
    static Tokens& get();
    // The active palette: the stage palette in stage mode, else the one of the component kit's mode.
    static const TokenColors& colors();

    [[nodiscard]] const TokenColors& light() const { return values_.light; }
    [[nodiscard]] const TokenColors& dark() const { return values_.dark; }
    [[nodiscard]] const TokenColors& stage() const { return values_.stage; }
    [[nodiscard]] const RadiiTokens& radii() const { return values_.radii; }
    [[nodiscard]] const Fonts& fonts() const { return values_.fonts; }
    [[nodiscard]] const Durations& durations() const { return values_.durations; }
    [[nodiscard]] const Easings& easings() const { return values_.easings; }
    [[nodiscard]] const ShadowTokens& shadows() const { return values_.shadows; }

    [[nodiscard]] Appearance appearance() const { return appearance_; }
    [[nodiscard]] bool stage_mode() const { return stage_mode_; }
    // Both notify, changed or not; callers decide whether a call is due.
    void store_appearance(Appearance appearance);
    void store_stage_mode(bool on);

private:
    Values values_;
    Appearance appearance_ = Appearance::System;
    bool stage_mode_ = false;
};

// Builds the palettes (dark first, then light, then the stage palette from dark) and the motion tokens.
base::Result<std::unique_ptr<Tokens>> build_tokens(const DesignTokens& tokens);

}  // namespace ui_kit::tokens
