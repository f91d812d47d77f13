#pragma once

#include "feature_updates/updates.h"
#include "framework/subscription.h"

namespace feature_updates {

// A small view drawn from `Updates`, redrawn on its every change.
class UpdatesView : public framework::Entity {
    Q_OBJECT
public:
    UpdatesView(framework::Handle<Updates> updates, QObject* parent);

protected:
    framework::Handle<Updates> updates_;

private:
    framework::Subscriptions subscriptions_;
};

// The updates block of the settings page.
class UpdatesSection final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

// The update notice in the title bar.
class UpdateNotice final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

// The blocking page shown below the title bar while an update is required.
class UpdateBlock final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

}  // namespace feature_updates
