#pragma once

#include "core_guilds/model.h"

namespace app::shell::testing {

// A member of a room, connected, live or not.
inline core_guilds::RoomMember in(const char* id, bool live = false) {
    return core_guilds::RoomMember{core_guilds::PersonId(id), true, live};
}

// The user "me", Ana and Bia; anyone else has no person record.
inline core_guilds::Snapshot people_and_me() {
    core_guilds::Snapshot snapshot;
    snapshot.people = {core_guilds::Person("me", "Me Myself"), core_guilds::Person("ana", "Ana Souza"),
                       core_guilds::Person("bia", "Bia Lima")};
    snapshot.me = core_guilds::PersonId("me");
    return snapshot;
}

}  // namespace app::shell::testing
