#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace core_guilds {

// A list whose copies share one set of items: a snapshot of tens of thousands of members passes from
// the source to the Shell and the views without a copy of them. An edit copies the items first when
// another list still shares them, so a copy never sees the edit.
template <typename T>
class SharedList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    SharedList() = default;
    SharedList(std::vector<T> items)  // NOLINT: implicit, where a list of items is given
        : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    [[nodiscard]] const std::vector<T>& items() const { return items_ ? *items_ : no_items(); }
    [[nodiscard]] const_iterator begin() const { return items().begin(); }
    [[nodiscard]] const_iterator end() const { return items().end(); }
    [[nodiscard]] std::size_t size() const { return items_ ? items_->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const T& operator[](std::size_t i) const { return (*items_)[i]; }
    [[nodiscard]] const T& at(std::size_t i) const { return items().at(i); }
    [[nodiscard]] const T& front() const { return items_->front(); }
    [[nodiscard]] const T& back() const { return items_->back(); }
    [[nodiscard]] const T* data() const { return items_ ? items_->data() : nullptr; }
    // Whether both lists hold the very same items, not only equal ones.
    [[nodiscard]] bool shares(const SharedList& other) const { return items_ == other.items_; }

    template <typename... Args>
    T& emplace_back(Args&&... args) {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void push_back(T item) { edit().push_back(std::move(item)); }
    void clear() { items_.reset(); }
    template <typename Predicate>
    std::size_t erase_if(Predicate predicate) {
        return std::erase_if(edit(), predicate);
    }
    // Removes the item at `at`, an iterator of this list.
    void erase(const_iterator at) {
        const auto offset = at - begin();
        auto& items = edit();
        items.erase(items.begin() + offset);
    }

    // The items to change in place, copied first when another list shares them.
    std::vector<T>& edit() {
        if (!items_) {
            items_ = std::make_shared<std::vector<T>>();
        } else if (items_.use_count() != 1) {
            items_ = std::make_shared<std::vector<T>>(*items_);
        } else {
            // The last other holder may have just let go: its reads come before this edit.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *items_;
    }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        return a.items_ == b.items_ || a.items() == b.items();
    }

private:
    static const std::vector<T>& no_items() {
        static const std::vector<T> none;
        return none;
    }

    std::shared_ptr<std::vector<T>> items_;  // null while empty
};

}  // namespace core_guilds
