#pragma once

#include <string>
#include <vector>

#include "core_guilds/model.h"

// Short-hand rows for the tests: "a" is a sent message with id and text "a".
namespace feature_messages::testing {

inline core_guilds::Message msg(const std::string& id, const std::string& author = "ana",
                                core_guilds::SendState state = core_guilds::SendState::Sent) {
    core_guilds::Message m(id, author, "10:00", id);
    m.send_state = state;
    return m;
}

inline std::vector<core_guilds::Message> msgs(std::initializer_list<const char*> ids) {
    std::vector<core_guilds::Message> rows;
    for (const char* id : ids) rows.push_back(msg(id));
    return rows;
}

inline std::vector<std::string> ids_of(const std::vector<core_guilds::Message>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id.text());
    return ids;
}

}  // namespace feature_messages::testing
