// The "Go to" palette: when it may open, and what its picks do.
#include "app/shell/shell.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/kit_theme.h"

namespace app::shell {
// Refuses while an update is required, without a window, or when the dialog stack's
// only_staying_open() is false. Navigation is closed after these checks, so a refused call leaves
// the shell as it was. An accepted one hands the palette the guild and transmit models, and a pick
// comes back through on_palette_pick().
void Shell::open_palette() {
    if (update_required_ || !window_) return;
    auto& dialogs = ui_kit::dialogs::DialogStack::of(*window_);
    if (!dialogs.only_staying_open()) return;
    close_navigation();
    bool dark = settings_.theme == platform::ThemeSetting::Dark;
    // Under System the comparison above gives false, so the desktop's appearance decides; with an
    // explicit theme it is not asked.
    if (settings_.theme == platform::ThemeSetting::System) {
        dark = ui_kit::KitTheme::get().system_appearance().is_dark();
    }
    // The palette may call back after the Shell is destroyed; the pointer is then null and the
    // pick is dropped.
    const QPointer<Shell> self(this);
    palette_ = app::palette::Palette::open(*window_, *guilds_, *transmit_, dark, *clock_,
                                           [self](const app::palette::PalettePick& pick) {
                                               if (self) self->on_palette_pick(pick);
                                           });
}

// Joining, leaving, the microphone and channels go through handle_intent(), the same entry the
// views' intents take, so a pick gets no path of its own to keep in step.
void Shell::on_palette_pick(const app::palette::PalettePick& pick) {
    using P = app::palette::PalettePick;
    using core_guilds::Intent;
    std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, P::Transmit>) {
                navigate(CenterView::Room);
                transmit_->open_sheet(window_);
            } else if constexpr (std::is_same_v<V, P::Stop>) {
                transmit_->stop();
            } else if constexpr (std::is_same_v<V, P::Microphone>) {
                handle_intent(Intent(Intent::SetMicrophone{v.on}));
            } else if constexpr (std::is_same_v<V, P::Leave>) {
                handle_intent(Intent(Intent::LeaveRoom{}));
            } else if constexpr (std::is_same_v<V, P::Home>) {
                navigate(CenterView::Home);
            } else if constexpr (std::is_same_v<V, P::Room>) {
                handle_intent(Intent(Intent::JoinRoom{v.server, v.room}));
            } else if constexpr (std::is_same_v<V, P::Channel>) {
                handle_intent(Intent(Intent::OpenChannel{v.server, v.channel}));
            } else if constexpr (std::is_same_v<V, P::Theme>) {
                change_setting([theme = v.theme](platform::Settings& settings) { settings.theme = theme; });
            } else {
                // A pick type added without a branch stops the build here instead of opening the
                // settings page.
                static_assert(std::is_same_v<V, P::Settings>, "a palette pick is unhandled");
                navigate(CenterView::Settings);
            }
        },
        pick.value);
}

}  // namespace app::shell
