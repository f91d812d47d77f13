/*
 * Keeps the callbacks registered on an entity and delivers its change notifications as queued
 * effects. Subscriptions and effects hold the registry weakly, and its `owner` pointer tells them
 * whether the entity still exists.
 */
#include "framework/entity.h"

#include <algorithm>

namespace framework {
namespace detail {

Subscription Registry::add(std::vector<std::shared_ptr<Slot>>& list, std::function<void(const void*)> call) {
    auto slot = std::make_shared<Slot>();
    slot->id = next_id++;
    slot->call = std::move(call);
    list.push_back(slot);
    std::weak_ptr<Slot> weak_slot = slot;
    std::weak_ptr<Registry> weak_registry = weak_from_this();
    // The raw list pointer stays valid as long as the registry: `observers` is a member, and an
    // unordered_map does not move its values when it rehashes.
    return Subscription([weak_slot, weak_registry, list_ptr = &list] {
        const auto s = weak_slot.lock();
        if (!s) return;
        s->active = false;
        // The list lives inside the registry: only touch it while the registry does.
        if (const auto registry = weak_registry.lock()) {
            std::erase_if(*list_ptr, [&](const std::shared_ptr<Slot>& x) { return x == s; });
        }
    });
}

void deliver(const std::vector<std::shared_ptr<Slot>>& callbacks, const void* payload) {
    for (const auto& slot : callbacks) {
        if (slot->active) slot->call(payload);
    }
}

}  // namespace detail

Entity::Entity(QObject* parent) : QObject(parent), registry_(std::make_shared<detail::Registry>()) {
    registry_->owner = this;
}

Entity::~Entity() {
    // A delivery under way may hold the registry and copied slots beyond this point; clearing both
    // marks stops it from calling further callbacks.
    registry_->owner = nullptr;
    for (auto& slot : registry_->observers) slot->active = false;
    for (auto& [type, list] : registry_->subscribers) {
        for (auto& slot : list) slot->active = false;
    }
}

void Entity::notify() {
    if (registry_->notify_pending) return;
    registry_->notify_pending = true;
    detail::queue_effect([weak = std::weak_ptr<detail::Registry>(registry_)] {
        const auto registry = weak.lock();
        if (!registry || registry->owner == nullptr) return;
        // Reset before the callbacks run, so a `notify` made by an observer queues another
        // delivery instead of being lost.
        registry->notify_pending = false;
        const auto callbacks = registry->observers;
        detail::deliver(callbacks, nullptr);
        // Checked again because an observer may have destroyed the entity.
        if (registry->owner != nullptr) emit registry->owner->changed();
    });
}

Subscription observe(Entity& target, std::function<void()> on_change) {
    return target.registry()->add(target.registry()->observers,
                                  [fn = std::move(on_change)](const void*) { fn(); });
}

}  // namespace framework
