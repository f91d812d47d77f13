/*
 * Resolves person ids against a snapshot's shared list through its index, and checks whether a
 * later snapshot still holds the same people.
 */
#include "feature_messages/people.h"

namespace feature_messages {

People::People(core_guilds::SharedList<core_guilds::Person> people, std::optional<core_guilds::PersonId> me,
               core_guilds::PeopleIndex index)
    : people_(std::move(people)), index_(std::move(index)), me_(std::move(me)) {}

People::People(const core_guilds::Snapshot& snapshot)
    : People(snapshot.people, snapshot.me, snapshot.people_index) {}

const core_guilds::Person* People::find(const core_guilds::PersonId& id) const {
    // Relaxed order is enough: the counter only adds up and guards no other data.
    lookups_->fetch_add(1, std::memory_order_relaxed);
    return index_.find(people_.items(), id);
}

const core_guilds::Person* People::signed_in() const {
    return me_ ? find(*me_) : nullptr;
}

bool People::same_as(const core_guilds::Snapshot& snapshot) const {
    // A different signed-in id settles the answer before the lists are compared.
    return me_ == snapshot.me && people_ == snapshot.people;
}

}  // namespace feature_messages
