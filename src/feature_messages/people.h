#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core_guilds/model.h"

namespace feature_messages {

// The people and the signed-in person the rows are named against: the snapshot's own list and index,
// shared, not copied. Two are the same people only when they share the list: the view's inputs are
// copied and compared on every change of the view, and a server may list tens of thousands of people.
class People {
public:
    People() = default;
    People(core_guilds::SharedList<core_guilds::Person> people, std::optional<core_guilds::PersonId> me,
           core_guilds::PeopleIndex index = {});
    // The people of `snapshot`, with the index the source made for them.
    explicit People(const core_guilds::Snapshot& snapshot);

    // The person with `id`, found through an index; null when none has it.
    [[nodiscard]] const core_guilds::Person* find(const core_guilds::PersonId& id) const;
    // The signed-in person among the people; null when nobody is signed in or they are not listed.
    [[nodiscard]] const core_guilds::Person* signed_in() const;
    [[nodiscard]] const std::optional<core_guilds::PersonId>& me() const { return me_; }
    // How many lookups went through find() on this list, over all its copies.
    [[nodiscard]] std::size_t lookups() const { return lookups_ ? lookups_->load() : 0; }
    // Whether these are the people and the signed-in person of `snapshot`, compared by value.
    [[nodiscard]] bool same_as(const core_guilds::Snapshot& snapshot) const;

    bool operator==(const People& other) const { return people_.shares(other.people_) && me_ == other.me_; }

private:
    core_guilds::SharedList<core_guilds::Person> people_;
    core_guilds::PeopleIndex index_;
    std::optional<core_guilds::PersonId> me_;
    std::shared_ptr<std::atomic<std::size_t>> lookups_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace feature_messages
