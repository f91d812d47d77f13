#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

#include "core_guilds/model.h"
#include "feature_messages/messages_view.h"
#include "feature_messages/ui/member_rows.h"
#include "framework/subscription.h"

namespace core_guilds {
class Guilds;
}

namespace feature_messages::ui {

// The members panel of `server`: who is in one of its rooms (rooms and their people in order), then the
// other members in member order.
std::vector<MemberRow> member_rows(const core_guilds::Snapshot& snapshot,
                                   const std::optional<core_guilds::ServerId>& server);

// One avatar of the header's member faces.
struct MemberFace {
    QString name;
    bool own = false;
    bool operator==(const MemberFace&) const = default;
};

// The first four members of `server` that are among the people, in member order.
std::vector<MemberFace> member_faces(const core_guilds::Snapshot& snapshot,
                                     const std::optional<core_guilds::ServerId>& server);

// The people of the open server for the messages page: the header's faces and name, and the members
// panel's rows while the panel is shown (none otherwise), named against the view's people. Follows
// `Guilds`, the language, and of the view only the open server, whether the panel is shown and its
// people: a draft or a scroll there costs nothing here.
class ServerPeople : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* guilds READ guilds WRITE set_guilds NOTIFY sourcesChanged)
    Q_PROPERTY(feature_messages::MessagesView* view READ view WRITE set_view NOTIFY sourcesChanged)
    Q_PROPERTY(QString serverName READ server_name NOTIFY changed)
    Q_PROPERTY(QVariantList faces READ faces NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)
public:
    explicit ServerPeople(QObject* parent = nullptr);

    [[nodiscard]] QObject* guilds() const;
    [[nodiscard]] MessagesView* view() const;
    void set_guilds(QObject* guilds);
    void set_view(MessagesView* view);
    [[nodiscard]] QString server_name() const { return server_name_; }
    [[nodiscard]] QVariantList faces() const { return faces_; }
    [[nodiscard]] MemberRows* members() const { return rows_; }

signals:
    void sourcesChanged();
    void changed();
    // After each recomputation from the sources, whether or not anything changed.
    void refreshed();

private:
    // What of the view the people depend on.
    struct Shown {
        std::optional<core_guilds::ServerId> server;
        bool listing = false;  // the members panel is shown
        bool operator==(const Shown&) const = default;
    };
    [[nodiscard]] Shown shown() const;
    void observe_sources();
    void refresh();

    QPointer<core_guilds::Guilds> guilds_;
    QPointer<MessagesView> view_;
    framework::Subscriptions subscriptions_;
    Shown shown_;
    QString server_name_;
    QVariantList faces_;
    MemberRows* rows_;
};

}  // namespace feature_messages::ui
