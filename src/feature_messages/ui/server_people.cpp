#include "feature_messages/ui/server_people.h"

#include <QVariantMap>

#include <algorithm>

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

MemberLine person_line(const Snapshot& snapshot, const PersonId& id) {
    const core_guilds::Person* person = snapshot.person(id);
    MemberLine line;
    line.id = QStringLiteral("members-") + text_of(id.text());
    line.name = person ? text_of(person->name) : ui_kit::i18n::t("app.someone");
    line.own = snapshot.me == id;
    line.label = line.own ? ui_kit::i18n::t("guilds.you") : line.name;
    return line;
}

MemberLine section_line(const char* key) {
    return {MemberLine::Kind::Section, QString::fromLatin1(key), ui_kit::i18n::t(key)};
}

}  // namespace

std::vector<MemberLine> member_lines(const Snapshot& snapshot,
                                     const std::optional<core_guilds::ServerId>& server) {
    std::vector<MemberLine> lines;
    const core_guilds::Server* found = find_server(snapshot, server);
    std::vector<PersonId> in_rooms;
    if (found) {
        for (const core_guilds::Room& room : found->rooms) {
            for (const core_guilds::RoomMember& member : room.people) {
                if (in_rooms.empty()) lines.push_back(section_line("messages.members.in_rooms"));
                MemberLine line = person_line(snapshot, member.person);
                line.live = member.live;
                if (!member.live) line.room = text_of(room.name);
                lines.push_back(std::move(line));
                in_rooms.push_back(member.person);
            }
        }
    }
    lines.push_back(section_line("messages.members.title"));
    if (found) {
        for (const PersonId& member : found->members) {
            if (std::ranges::find(in_rooms, member) == in_rooms.end()) {
                lines.push_back(person_line(snapshot, member));
            }
        }
    }
    return lines;
}

std::vector<MemberFace> member_faces(const Snapshot& snapshot,
                                     const std::optional<core_guilds::ServerId>& server) {
    constexpr std::size_t kFaces = 4;
    std::vector<MemberFace> faces;
    const core_guilds::Server* found = find_server(snapshot, server);
    if (!found) return faces;
    for (const PersonId& member : found->members) {
        if (faces.size() == kFaces) break;
        if (const core_guilds::Person* person = snapshot.person(member)) {
            faces.push_back({text_of(person->name), snapshot.me == member});
        }
    }
    return faces;
}

QObject* ServerPeople::guilds() const {
    return guilds_.data();
}
MessagesView* ServerPeople::view() const {
    return view_.data();
}

void ServerPeople::set_guilds(QObject* guilds) {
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

void ServerPeople::observe_sources() {
    subscriptions_.clear();
    // The language too: the section titles and "You" are catalog texts.
    for (framework::Entity* source : std::initializer_list<framework::Entity*>{
             guilds_.data(), view_.data(), &ui_kit::i18n::translations()}) {
        if (source) subscriptions_ += framework::observe(*source, [this] { refresh(); });
    }
    emit sourcesChanged();
    refresh();
}

void ServerPeople::refresh() {
    const Snapshot empty;
    const Snapshot& snapshot = guilds_ ? guilds_->snapshot() : empty;
    const std::optional<core_guilds::ServerId> server = view_ ? view_->server() : std::nullopt;
    const core_guilds::Server* found = find_server(snapshot, server);

    QString name = found ? text_of(found->name) : QString();
    QVariantList faces;
    for (const MemberFace& face : member_faces(snapshot, server)) {
        faces.push_back(QVariantMap{{"name", face.name}, {"own", face.own}});
    }
    QVariantList members;
    for (const MemberLine& line : member_lines(snapshot, server)) {
        members.push_back(QVariantMap{{"section", line.kind == MemberLine::Kind::Section},
                                      {"lineId", line.id},
                                      {"label", line.label},
                                      {"name", line.name},
                                      {"own", line.own},
                                      {"room", line.room},
                                      {"live", line.live}});
    }
    if (name == server_name_ && faces == faces_ && members == members_) return;
    server_name_ = std::move(name);
    faces_ = std::move(faces);
    members_ = std::move(members);
    emit changed();
}

}  // namespace feature_messages::ui
