/*
 * Derives the open server's name, header faces and member rows from a guilds snapshot and the
 * view, and keeps them current. Setting either source renews the subscriptions and recomputes;
 * later notifications lead to the same recomputation, those of the view after a check that
 * something relevant moved. `shown_` holds what the last pass used and is what that check compares
 * against. The rows go to a list model of their own, while name and faces are announced together.
 */
#include "feature_messages/ui/server_people.h"

#include <QVariantMap>

#include <algorithm>
#include <unordered_set>

#include "core_guilds/guilds.h"
#include "framework/entity.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages::ui {
namespace {

using core_guilds::PersonId;
using core_guilds::Snapshot;

QString text_of(const std::string& text) {
    return QString::fromStdString(text);
}

const core_guilds::Server* find_server(const Snapshot& snapshot,
                                       const std::optional<core_guilds::ServerId>& server) {
    return server ? snapshot.server(*server) : nullptr;
}

MemberRow section_row(const char* key) {
    return {.kind = MemberRow::Kind::Section, .section = key};
}

}  // namespace

// Two passes: the rooms first, noting in `in_rooms` who got a row, then the member list without
// those people.
std::vector<MemberRow> member_rows(const Snapshot& snapshot,
                                   const std::optional<core_guilds::ServerId>& server) {
    std::vector<MemberRow> rows;
    const core_guilds::Server* found = find_server(snapshot, server);
    std::unordered_set<PersonId> in_rooms;
    if (found) {
        rows.reserve(found->members.size() + 2);
        for (const core_guilds::Room& room : found->rooms) {
            const QString room_name = text_of(room.name);
            for (const core_guilds::RoomMember& member : room.people) {
                // `in_rooms` is empty only before the first person, so this head appears once, and
                // not at all when the rooms have nobody in them.
                if (in_rooms.empty()) rows.push_back(section_row("messages.members.in_rooms"));
                rows.push_back({.person = member.person,
                                .room = member.live ? QString() : room_name,
                                .live = member.live});
                in_rooms.insert(member.person);
            }
        }
    }
    // Added even without a server or when everyone is in a room, so the result has at least this
    // head.
    rows.push_back(section_row("messages.members.title"));
    if (found) {
        for (const PersonId& member : found->members) {
            if (!in_rooms.contains(member)) rows.push_back({.person = member});
        }
    }
    return rows;
}

std::vector<MemberFace> member_faces(const Snapshot& snapshot,
                                     const std::optional<core_guilds::ServerId>& server) {
    constexpr std::size_t kFaces = 4;
    std::vector<MemberFace> faces;
    const core_guilds::Server* found = find_server(snapshot, server);
    if (!found) return faces;
    for (const PersonId& member : found->members) {
        // Faces are counted, not members tried: if the second of five members is not among the
        // people, the other four still fill the faces.
        if (faces.size() == kFaces) break;
        if (const core_guilds::Person* person = snapshot.person(member)) {
            faces.push_back({text_of(person->name), snapshot.me == member});
        }
    }
    return faces;
}

// The model is a child of this object, which deletes it, and the pointer stays the same for life,
// as the CONSTANT `members` property requires.
ServerPeople::ServerPeople(QObject* parent) : QObject(parent), rows_(new MemberRows(this)) {}

QObject* ServerPeople::guilds() const {
    return guilds_.data();
}
MessagesView* ServerPeople::view() const {
    return view_.data();
}

void ServerPeople::set_guilds(QObject* guilds) {
    // An object of another type casts to null and so acts like clearing the source.
    auto* typed = qobject_cast<core_guilds::Guilds*>(guilds);
    if (typed == guilds_) return;
    guilds_ = typed;
    observe_sources();
}

void ServerPeople::set_view(MessagesView* view) {
    if (view == view_) return;
    view_ = view;
    observe_sources();
}

ServerPeople::Shown ServerPeople::shown() const {
    if (!view_) return {};
    return {view_->server(), view_->side_panel().kind == SidePanel::Kind::Members};
}

void ServerPeople::observe_sources() {
    // Dropped first, so that a replaced source no longer triggers a refresh and a kept one is not
    // observed twice.
    subscriptions_.clear();
    // The language too: the section titles and "You" are catalog texts.
    for (framework::Entity* source :
         std::initializer_list<framework::Entity*>{guilds_.data(), &ui_kit::i18n::translations()}) {
        if (source) subscriptions_ += framework::observe(*source, [this] { refresh(); });
    }
    // The view notifies on every key in a composer: only its open server and panel count here.
    if (view_) {
        subscriptions_ += framework::observe(*view_, [this] {
            // The people are compared only while listing: a closed panel's model is given an empty
            // People, which could differ from the view's at every notification.
            if (shown() != shown_ || (shown_.listing && view_->people() != rows_->people())) refresh();
        });
    }
    // Goes out before the refresh, so a handler still reads the name and faces of the former
    // sources here.
    emit sourcesChanged();
    refresh();
}

void ServerPeople::refresh() {
    const Snapshot empty;
    const Snapshot& snapshot = guilds_ ? guilds_->snapshot() : empty;
    // Stored before the rest is computed, so name, faces and rows all come from one reading of the
    // view.
    shown_ = shown();
    const core_guilds::Server* found = find_server(snapshot, shown_.server);

    QString name = found ? text_of(found->name) : QString();
    QVariantList faces;
    for (const MemberFace& face : member_faces(snapshot, shown_.server)) {
        faces.push_back(QVariantMap{{"name", face.name}, {"own", face.own}});
    }
    // A closed panel holds no rows: nothing here grows with the server then.
    rows_->set_rows(shown_.listing ? member_rows(snapshot, shown_.server) : std::vector<MemberRow>{},
                    shown_.listing && view_ ? view_->people() : People());
    // Rows are left out of this test because their model signals its own changes.
    if (name != server_name_ || faces != faces_) {
        server_name_ = std::move(name);
        faces_ = std::move(faces);
        emit changed();
    }
    emit refreshed();
}

}  // namespace feature_messages::ui
