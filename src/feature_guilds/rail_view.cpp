#include "feature_guilds/rail_view.h"

namespace feature_guilds {

RailView::RailView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent)
    : Entity(parent), guilds_(std::move(guilds)) {}

void RailView::set_selection(RailSelection selection) {
    if (selection == selection_) return;
    selection_ = std::move(selection);
    notify();
}

void RailView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

}  // namespace feature_guilds
