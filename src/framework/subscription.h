#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace framework {

// Ends an observation or event subscription when dropped. Keep it as a member
// of whoever owns the callback, so the callback never outlives its owner.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    [[nodiscard]] bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// The subscriptions an entity holds; all end together when it is destroyed.
class Subscriptions {
public:
    void add(Subscription subscription) { items_.push_back(std::move(subscription)); }
    Subscriptions& operator+=(Subscription subscription) {
        add(std::move(subscription));
        return *this;
    }
    void clear() { items_.clear(); }
    [[nodiscard]] std::size_t size() const { return items_.size(); }

private:
    std::vector<Subscription> items_;
};

}  // namespace framework
