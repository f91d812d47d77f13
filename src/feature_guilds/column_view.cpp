#include "feature_guilds/column_view.h"

namespace feature_guilds {

ColumnView::ColumnView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent)
    : Entity(parent), guilds_(std::move(guilds)) {
    if (guilds_) subscriptions_ += framework::observe(*guilds_, [this] { notify(); });
}

void ColumnView::set_selection(std::optional<core_guilds::ServerId> server,
                               std::optional<core_guilds::ChannelId> channel) {
    if (server == server_ && channel == channel_) return;
    server_ = std::move(server);
    channel_ = std::move(channel);
    notify();
}

}  // namespace feature_guilds
