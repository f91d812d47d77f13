#include "feature_messages/people.h"

namespace feature_messages {

People::People(std::vector<core_guilds::Person> people, std::optional<core_guilds::PersonId> me)
    : list_(std::make_shared<const List>(std::move(people))), me_(std::move(me)) {}

const core_guilds::Person* People::find(const core_guilds::PersonId& id) const {
    if (!list_) return nullptr;
    list_->lookups.fetch_add(1, std::memory_order_relaxed);
    return list_->index.find(list_->people, id);
}

const core_guilds::Person* People::signed_in() const {
    return me_ ? find(*me_) : nullptr;
}

bool People::same_as(const core_guilds::Snapshot& snapshot) const {
    if (me_ != snapshot.me) return false;
    return list_ ? list_->people == snapshot.people : snapshot.people.empty();
}

}  // namespace feature_messages
