#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QString>
#include <optional>
#include <unordered_map>

#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "framework/entity.h"
#include "framework/subscription.h"

namespace ui_kit {
class KeyedListModel;
}

namespace feature_guilds {

// The column beside the rail: the open server's rooms, with the people in them, and its channels.
// Redraws on every change of `Guilds`; what the person picks leaves as an Intent event.
class ColumnView final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    // "empty" (nothing to show), "no-servers" (signed in without servers) or "server".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString serverName READ server_name NOTIFY changed)
    Q_PROPERTY(QString hostId READ host_id NOTIFY changed)
    Q_PROPERTY(bool mascotAsleep READ mascot_asleep NOTIFY changed)
    Q_PROPERTY(QString mascotVariant READ mascot_variant NOTIFY changed)
    Q_PROPERTY(QString roomsText READ rooms_text NOTIFY changed)
    Q_PROPERTY(QString liveText READ live_text NOTIFY changed)
    Q_PROPERTY(QString inviteLabel READ invite_label NOTIFY changed)
    Q_PROPERTY(bool onlyLit READ only_lit NOTIFY changed)
    // Every line under the header, in order: the list draws only those in sight.
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
public:
    ColumnView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent);

    // Replaces both; redraws only when either differs.
    void set_selection(std::optional<core_guilds::ServerId> server,
                       std::optional<core_guilds::ChannelId> channel);
    // The "only what is lit" switch; redraws on every call.
    Q_INVOKABLE void set_only_lit(bool checked);
    Q_INVOKABLE void join_room(const QString& room_id);
    Q_INVOKABLE void open_channel(const QString& channel_id);

    [[nodiscard]] const std::optional<core_guilds::ServerId>& server() const { return server_; }
    [[nodiscard]] const std::optional<core_guilds::ChannelId>& channel() const { return channel_; }
    [[nodiscard]] bool only_lit() const { return only_lit_; }

    [[nodiscard]] QString state() const;
    [[nodiscard]] QString server_name() const;
    [[nodiscard]] QString host_id() const;
    [[nodiscard]] bool mascot_asleep() const;
    [[nodiscard]] QString mascot_variant() const;
    [[nodiscard]] QString rooms_text() const;
    [[nodiscard]] QString live_text() const;
    [[nodiscard]] QString invite_label() const;
    [[nodiscard]] bool no_rooms() const;
    [[nodiscard]] bool no_channels() const;
    [[nodiscard]] bool nothing_new() const;
    [[nodiscard]] ui_kit::KeyedListModel* line_rows() const { return lines_; }
    // The people of one shown room; nullptr for a room not shown.
    [[nodiscard]] ui_kit::KeyedListModel* member_rows(const QString& room_id) const;
    [[nodiscard]] QAbstractItemModel* lines() const;

private:
    [[nodiscard]] const core_guilds::Server* shown_server() const;
    void redraw();
    void refresh_rows();

    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Subscriptions subscriptions_;
    std::optional<core_guilds::ServerId> server_;
    std::optional<core_guilds::ChannelId> channel_;
    bool only_lit_ = false;
    ui_kit::KeyedListModel* lines_;
    bool nothing_new_ = false;
    std::unordered_map<std::string, ui_kit::KeyedListModel*> members_;  // by room id
};

}  // namespace feature_guilds
