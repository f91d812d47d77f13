#pragma once

#include "core_guilds/ids.h"

namespace core_guilds_api {

// The signed-in person in everything the API-backed source builds: the first person of a snapshot,
// its `me`, and each server's own member id.
inline const core_guilds::PersonId OWN_PERSON_ID{"own"};

}  // namespace core_guilds_api
