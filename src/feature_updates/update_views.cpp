#include "feature_updates/update_views.h"

namespace feature_updates {

UpdatesView::UpdatesView(framework::Handle<Updates> updates, QObject* parent)
    : Entity(parent), updates_(std::move(updates)) {
    if (updates_) subscriptions_ += framework::observe(*updates_, [this] { notify(); });
}

}  // namespace feature_updates
