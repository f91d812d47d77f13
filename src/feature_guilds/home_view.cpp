#include "feature_guilds/home_view.h"

namespace feature_guilds {

HomeView::HomeView(framework::Handle<core_guilds::Guilds> guilds,
                   std::shared_ptr<core_guilds::MessageSource> source, QObject* parent)
    : Entity(parent), guilds_(std::move(guilds)), source_(std::move(source)) {}

void HomeView::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        reload();
    } else {
        ++load_generation_;
    }
}

void HomeView::reload() {
    ++load_generation_;
    notify();
}

void HomeView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

void HomeView::set_servers_failed(bool failed) {
    if (failed == servers_failed_) return;
    servers_failed_ = failed;
    notify();
}

void HomeView::set_access(HomeAccess access) {
    if (access == access_) return;
    access_ = access;
    notify();
}

}  // namespace feature_guilds
