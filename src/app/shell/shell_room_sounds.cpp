// What the other people in the user's room do, told by ear: arrivals,
// departures and streams, placed where their tiles stand; and the tidy-up
// once the user is in no room.
#include <algorithm>

#include "app/shell/shell.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell {
namespace {

using core_guilds::PersonId;

constexpr auto kAnnouncementLasts = std::chrono::seconds(5);

enum class RoomChangeKind : std::uint8_t { Joined, Departed, WentLive, StoppedLive };

struct RoomChange {
    PersonId person;
    RoomChangeKind kind;
};

struct ChangeEffect {
    std::string_view sound;
    std::string_view reaction;  // empty: none
    bool remembered_side;       // placed where the tile stood before the change
};

ChangeEffect effect_of(RoomChangeKind kind) {
    switch (kind) {
        case RoomChangeKind::Joined:
            return {"alguem-entrou", "entrou", false};
        case RoomChangeKind::Departed:
            return {"alguem-saiu", "", true};
        case RoomChangeKind::WentLive:
            return {"ao-vivo", "ao-vivo-outro", false};
        case RoomChangeKind::StoppedLive:
            break;
    }
    return {"ao-vivo-fim", "", false};
}

using Members = std::vector<Shell::RoomMemory::Member>;

const Shell::RoomMemory::Member* find_member(const Members& members, const PersonId& person) {
    const auto it = std::ranges::find(members, person, &Shell::RoomMemory::Member::person);
    return it == members.end() ? nullptr : &*it;
}

// Departures and stream changes in the remembered order, then arrivals in room order.
std::vector<RoomChange> changes_between(const Members& before, const Members& now) {
    std::vector<RoomChange> changes;
    for (const auto& old : before) {
        const auto* current = find_member(now, old.person);
        if (current == nullptr) {
            changes.push_back({old.person, RoomChangeKind::Departed});
        } else if (current->live != old.live) {
            changes.push_back(
                {old.person, current->live ? RoomChangeKind::WentLive : RoomChangeKind::StoppedLive});
        }
    }
    for (const auto& current : now) {
        if (find_member(before, current.person) == nullptr) {
            changes.push_back({current.person, RoomChangeKind::Joined});
        }
    }
    return changes;
}

std::string name_of(const core_guilds::Snapshot& snapshot, const PersonId& person) {
    const auto it = std::ranges::find(snapshot.people, person, &core_guilds::Person::id);
    return it == snapshot.people.end() ? person.text() : it->first_name;
}

sound_pack::Side side_in(const std::map<PersonId, sound_pack::Side>& sides, const PersonId& person) {
    const auto it = sides.find(person);
    return it == sides.end() ? sound_pack::Side::Centre : it->second;
}

}  // namespace

void Shell::on_guilds_changed() {
    if (!guilds_->room()) {
        room_memory_.reset();
    } else {
        hear_room_changes();
    }

    if (!guilds_->room()) {
        transmit_->stop();
        voice_while_muted_timer_.cancel();
        room_signals_->set(core_guilds::RoomSignalsState{});
        if (center_ == CenterView::Room) navigate(CenterView::Messages);
    }
    if (center_ == CenterView::Room) sync_selection();
    sync_stage_mode();
    refresh_mascot_state();
    sync_mascot();
}

void Shell::hear_room_changes() {
    const auto& snapshot = guilds_->snapshot();
    const auto& joined = *guilds_->room();
    const auto* room = guilds_->joined_room();
    if (room == nullptr || !snapshot.me) return;
    const auto& me = *snapshot.me;
    if (std::ranges::find(room->people, me, &core_guilds::RoomMember::person) == room->people.end()) return;

    Members members;
    for (const auto& member : room->people) {
        if (member.person != me) members.push_back({member.person, member.live});
    }
    const bool same_room =
        room_memory_ && room_memory_->server == joined.server && room_memory_->room == joined.room;
    const auto changes =
        same_room ? changes_between(room_memory_->members, members) : std::vector<RoomChange>{};

    std::map<PersonId, sound_pack::Side> sides;
    for (const auto& member : members) sides.emplace(member.person, stage_view_->pan_of(member.person));
    auto previous_sides = room_memory_ ? std::move(room_memory_->sides) : decltype(sides){};
    room_memory_ = RoomMemory{std::move(members), joined.server, joined.room, sides};

    for (const auto& change : changes) {
        const auto effect = effect_of(change.kind);
        const auto name = name_of(snapshot, change.person);
        sound_player_.play_sound(effect.sound,
                                 side_in(effect.remembered_side ? previous_sides : sides, change.person));
        if (sound_player_.announcement(effect.sound)) {
            announce(ui_kit::i18n::t_args("sounds.announce." + std::string(effect.sound),
                                          {{"name", QString::fromStdString(name)}}));
        }
        if (!effect.reaction.empty()) trigger_mascot(effect.reaction, {{"name", name}});
    }
}

void Shell::refresh_room_sides() {
    if (!room_memory_) return;
    std::map<PersonId, sound_pack::Side> sides;
    for (const auto& member : room_memory_->members) {
        sides.emplace(member.person, stage_view_->pan_of(member.person));
    }
    room_memory_->sides = std::move(sides);
}

void Shell::announce(const QString& text) {
    announcement_ = text.toStdString();
    notify();
    // Storing the new timer cancels the previous one: the text stays 5 s after the last change.
    const QPointer<Shell> self(this);
    announcement_task_ = timers_->start(kAnnouncementLasts, [self] {
        if (!self) return;
        self->announcement_.reset();
        self->notify();
    });
}

}  // namespace app::shell
