#pragma once

#include <optional>

#include "core_guilds/guilds.h"
#include "framework/entity.h"
#include "framework/subscription.h"

namespace feature_guilds {

// The column beside the rail: the open server's channels and rooms. Redraws
// on every change of `Guilds`; what the person picks leaves as an Intent event.
class ColumnView final : public framework::Entity {
    Q_OBJECT
public:
    ColumnView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent);

    // Replaces both; redraws only when either differs.
    void set_selection(std::optional<core_guilds::ServerId> server,
                       std::optional<core_guilds::ChannelId> channel);

    [[nodiscard]] const std::optional<core_guilds::ServerId>& server() const { return server_; }
    [[nodiscard]] const std::optional<core_guilds::ChannelId>& channel() const { return channel_; }

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Subscriptions subscriptions_;
    std::optional<core_guilds::ServerId> server_;
    std::optional<core_guilds::ChannelId> channel_;
};

}  // namespace feature_guilds
