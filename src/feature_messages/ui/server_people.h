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
#include "framework/subscription.h"

namespace core_guilds {
class Guilds;
}

namespace feature_messages::ui {

// One line of the members panel: a section head or a person.
struct MemberLine {
    enum class Kind : std::uint8_t { Section = 0, Person = 1 };
    Kind kind = Kind::Person;
    QString id;     // element id: "members-" and the person's id; the section's catalog key for a head
    QString label;  // the section title, "You" for the signed-in person, else the name
    QString name;   // the person's display name, for the initials
    bool own = false;
    QString room;  // the room's name for a person in a room who is not live
    bool live = false;
    bool operator==(const MemberLine&) const = default;
};

// The members panel of `server`: who is in one of its rooms (rooms and their people in order), then the
// other members in member order. Texts in the active language.
std::vector<MemberLine> member_lines(const core_guilds::Snapshot& snapshot,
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

// The people of the open server for the messages page: the header's faces and name, the members panel.
// Follows `Guilds` and the view's open channel.
class ServerPeople : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* guilds READ guilds WRITE set_guilds NOTIFY sourcesChanged)
    Q_PROPERTY(feature_messages::MessagesView* view READ view WRITE set_view NOTIFY sourcesChanged)
    Q_PROPERTY(QString serverName READ server_name NOTIFY changed)
    Q_PROPERTY(QVariantList faces READ faces NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
public:
    using QObject::QObject;

    [[nodiscard]] QObject* guilds() const;
    [[nodiscard]] MessagesView* view() const;
    void set_guilds(QObject* guilds);
    void set_view(MessagesView* view);
    [[nodiscard]] QString server_name() const { return server_name_; }
    [[nodiscard]] QVariantList faces() const { return faces_; }
    [[nodiscard]] QVariantList members() const { return members_; }

signals:
    void sourcesChanged();
    void changed();

private:
    void observe_sources();
    void refresh();

    QPointer<core_guilds::Guilds> guilds_;
    QPointer<MessagesView> view_;
    framework::Subscriptions subscriptions_;
    QString server_name_;
    QVariantList faces_;
    QVariantList members_;
};

}  // namespace feature_messages::ui
