#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/subscription.h"
#include "framework/update.h"

namespace framework {

template <typename T>
using Handle = QPointer<T>;

class Entity;

namespace detail {

// One registered callback. `active` turns false when its subscription ends,
// so a delivery already under way skips it.
struct Slot {
    std::uint64_t id = 0;
    bool active = true;
    std::function<void(const void*)> call;
};

// What other code has registered on one entity. Shared so that subscriptions
// and queued effects can outlive the entity safely.
struct Registry : std::enable_shared_from_this<Registry> {
    Entity* owner = nullptr;
    bool notify_pending = false;
    std::uint64_t next_id = 1;
    std::vector<std::shared_ptr<Slot>> observers;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<Slot>>> subscribers;

    Subscription add(std::vector<std::shared_ptr<Slot>>& list, std::function<void(const void*)> call);
};

void deliver(const std::vector<std::shared_ptr<Slot>>& callbacks, const void* payload);

}  // namespace detail

// A piece of application state owned by one parent and living on the main
// thread. What it changes it announces with `notify()`; what happened with
// `emit_event(…)`. Both are delivered after the current update ends.
class Entity : public QObject {
    Q_OBJECT
public:
    explicit Entity(QObject* parent = nullptr);
    ~Entity() override;

    // Marks this entity changed. Several notifies in one update reach each
    // observer once, at the position of the first.
    void notify();

    // Queues `event` for this entity's subscribers of type Event. Never merged.
    template <typename Event>
    void emit_event(Event event);

    [[nodiscard]] const std::shared_ptr<detail::Registry>& registry() const { return registry_; }

signals:
    // Emitted when a notification is delivered; QML property bindings listen here.
    void changed();

private:
    std::shared_ptr<detail::Registry> registry_;
};

// Calls `on_change` after every update in which `target` notified.
Subscription observe(Entity& target, std::function<void()> on_change);

// Calls `on_event` for every Event that `target` emits, in emission order.
template <typename Event>
Subscription subscribe(Entity& target, std::function<void(const Event&)> on_event) {
    auto& list = target.registry()->subscribers[std::type_index(typeid(Event))];
    return target.registry()->add(
        list, [fn = std::move(on_event)](const void* payload) { fn(*static_cast<const Event*>(payload)); });
}

template <typename Event>
void Entity::emit_event(Event event) {
    auto payload = std::make_shared<const Event>(std::move(event));
    detail::queue_effect([weak = std::weak_ptr<detail::Registry>(registry_), payload] {
        const auto registry = weak.lock();
        if (!registry || registry->owner == nullptr) return;
        const auto it = registry->subscribers.find(std::type_index(typeid(Event)));
        if (it == registry->subscribers.end()) return;
        const auto callbacks = it->second;  // a copy: callbacks may subscribe or cancel
        detail::deliver(callbacks, payload.get());
    });
}

}  // namespace framework
