#include "feature_guilds/people_names.h"

#include <algorithm>

#include "ui_kit/i18n/translations.h"

namespace feature_guilds {

const core_guilds::Person* find_person(const core_guilds::Snapshot& snapshot,
                                       const core_guilds::PersonId& id) {
    const auto it = std::ranges::find(snapshot.people, id, &core_guilds::Person::id);
    return it == snapshot.people.end() ? nullptr : &*it;
}

bool is_me(const core_guilds::Snapshot& snapshot, const core_guilds::PersonId& id) {
    return snapshot.me && *snapshot.me == id;
}

QString person_label(const core_guilds::PersonId& id, const core_guilds::Snapshot& snapshot) {
    if (is_me(snapshot, id)) return ui_kit::i18n::t("guilds.lowercase_you");
    if (const auto* person = find_person(snapshot, id)) return qtext(person->first_name);
    return ui_kit::i18n::t("app.someone");
}

}  // namespace feature_guilds
