#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace core_guilds {

// The positions of a list's entries by a text key, in open addressing: at most half the slots are
// taken, so a lookup looks at a few slots however long the list, and the table holds four bytes a slot.
// The keys stay in the list; `key_at(position)` gives the key of an entry.
class KeyTable {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    explicit KeyTable(std::size_t entries = 0)
        : slots_(std::bit_ceil(std::max<std::size_t>(2 * entries, 2)), kNone) {}

    // The position already under `key`; else `position`, now stored under it.
    template <typename KeyAt>
    std::uint32_t find_or_insert(std::string_view key, std::uint32_t position, const KeyAt& key_at) {
        for (std::size_t slot = first_slot(key);; slot = next(slot)) {
            std::uint32_t& at = slots_[slot];
            if (at == kNone) {
                at = position;
                return position;
            }
            if (key_at(at) == key) return at;
        }
    }

    // The position under `key`, or kNone; `compared` counts the keys compared on the way.
    template <typename KeyAt>
    [[nodiscard]] std::uint32_t find(std::string_view key, const KeyAt& key_at,
                                     std::uint64_t& compared) const {
        for (std::size_t slot = first_slot(key);; slot = next(slot)) {
            const std::uint32_t at = slots_[slot];
            if (at == kNone) return kNone;
            ++compared;
            if (key_at(at) == key) return at;
        }
    }

private:
    [[nodiscard]] std::size_t first_slot(std::string_view key) const {
        return std::hash<std::string_view>{}(key) & (slots_.size() - 1);
    }
    [[nodiscard]] std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    std::vector<std::uint32_t> slots_;
};

}  // namespace core_guilds
