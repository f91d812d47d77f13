#include "feature_guilds/people_names.h"

#include <algorithm>

#include "ui_kit/i18n/translations.h"

namespace feature_guilds {

bool is_me(const core_guilds::Snapshot& snapshot, const core_guilds::PersonId& id) {
    return snapshot.me && *snapshot.me == id;
}

QString person_label(const core_guilds::PersonId& id, const core_guilds::Snapshot& snapshot) {
    if (is_me(snapshot, id)) return ui_kit::i18n::t("guilds.lowercase_you");
    if (const auto* person = snapshot.person(id)) return qtext(person->first_name);
    return ui_kit::i18n::t("app.someone");
}

}  // namespace feature_guilds
