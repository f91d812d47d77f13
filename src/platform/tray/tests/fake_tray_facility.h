/*
 * Stands in for the desktop's tray in tests, keeping all it is given in a State shared with the
 * test. The facility itself moves into the TrayHandle, so the shared pointer is how the test still
 * reaches the labels and callbacks. Calling a stored callback plays the user's click or choice.
 */
#pragma once

#include "platform/tray/tray.h"

namespace platform::tray::testing {

// A tray facility that records what it was given and lets the test click and choose.
class FakeTrayFacility final : public TrayFacility {
public:
    struct State {
        QImage icon;
        TrayLabels labels;
        std::function<void(MenuItem)> on_menu;
        std::function<void(IconClick)> on_icon;
        // While one of these two is set, each matching call returns a copy of it.
        std::optional<base::Error> refuse_creation;
        std::optional<base::Error> refuse_tooltip;
    };
    explicit FakeTrayFacility(std::shared_ptr<State> state) : state_(std::move(state)) {}

    base::Result<void> create(const QImage& icon, const TrayLabels& labels,
                              std::function<void(MenuItem)> on_menu,
                              std::function<void(IconClick)> on_icon) override {
        // A refused creation records nothing, so the callbacks stay empty.
        if (state_->refuse_creation) return std::unexpected(*state_->refuse_creation);
        state_->icon = icon;
        state_->labels = labels;
        state_->on_menu = std::move(on_menu);
        state_->on_icon = std::move(on_icon);
        return {};
    }
    void set_item_texts(const QString& show, const QString& quit) override {
        state_->labels.show = show;
        state_->labels.quit = quit;
    }
    base::Result<void> set_tooltip(const QString& tooltip) override {
        // Returns before the label is written, so the earlier tooltip remains visible to the test.
        if (state_->refuse_tooltip) return std::unexpected(*state_->refuse_tooltip);
        state_->labels.tooltip = tooltip;
        return {};
    }

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::tray::testing
