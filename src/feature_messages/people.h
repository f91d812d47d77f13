#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core_guilds/model.h"

namespace feature_messages {

// The people and the signed-in person the rows are named against. Copies share one list, and two are the
// same people only when they share it: the view's inputs are copied and compared on every change of the
// view, and a server may list tens of thousands of people.
class People {
public:
    People() = default;
    People(std::vector<core_guilds::Person> people, std::optional<core_guilds::PersonId> me);

    // The person with `id`, found through an index; null when none has it.
    [[nodiscard]] const core_guilds::Person* find(const core_guilds::PersonId& id) const;
    // The signed-in person among the people; null when nobody is signed in or they are not listed.
    [[nodiscard]] const core_guilds::Person* signed_in() const;
    [[nodiscard]] const std::optional<core_guilds::PersonId>& me() const { return me_; }
    // How many lookups went through find() on this list, over all its copies.
    [[nodiscard]] std::size_t lookups() const { return list_ ? list_->lookups.load() : 0; }
    // Whether these are the people and the signed-in person of `snapshot`, compared by value.
    [[nodiscard]] bool same_as(const core_guilds::Snapshot& snapshot) const;

    bool operator==(const People& other) const { return list_ == other.list_ && me_ == other.me_; }

private:
    struct List {
        explicit List(std::vector<core_guilds::Person> people_) : people(std::move(people_)) {}
        std::vector<core_guilds::Person> people;
        core_guilds::PeopleIndex index;
        mutable std::atomic<std::size_t> lookups = 0;
    };
    std::shared_ptr<const List> list_;
    std::optional<core_guilds::PersonId> me_;
};

}  // namespace feature_messages
