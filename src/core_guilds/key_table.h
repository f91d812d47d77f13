#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace core_guilds {

// The positions of a list's entries by a text key, in open addressing: at most half the slots are
// taken, so a lookup looks at a few slots however long the list. A slot holds the position and a part
// of its key's hash, so a slot of another key is passed over without reading that key: the keys stay
// in the list, and `key_at(position)` gives the key of an entry.
class KeyTable {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    explicit KeyTable(std::size_t entries = 0)
        : slots_(std::bit_ceil(std::max<std::size_t>(2 * entries, 2)), Slot{}) {}

    [[nodiscard]] static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // The position already under `key`; else `position`, now stored under it.
    template <typename KeyAt>
    std::uint32_t find_or_insert(std::string_view key, std::uint32_t position, const KeyAt& key_at) {
        return find_or_insert(key, hash(key), position, key_at);
    }
    // The same for a key whose hash is known.
    template <typename KeyAt>
    std::uint32_t find_or_insert(std::string_view key, std::size_t hashed, std::uint32_t position,
                                 const KeyAt& key_at) {
        const std::uint32_t tag = tag_of(hashed);
        for (std::size_t slot = first_slot(hashed);; slot = next(slot)) {
            Slot& at = slots_[slot];
            if (at.position == kNone) {
                at = {position, tag};
                return position;
            }
            if (at.tag == tag && key_at(at.position) == key) return at.position;
        }
    }

    // The position under `key`, or kNone; `compared` counts the entries looked at on the way.
    template <typename KeyAt>
    [[nodiscard]] std::uint32_t find(std::string_view key, const KeyAt& key_at,
                                     std::uint64_t& compared) const {
        const std::size_t hashed = hash(key);
        const std::uint32_t tag = tag_of(hashed);
        for (std::size_t slot = first_slot(hashed);; slot = next(slot)) {
            const Slot at = slots_[slot];
            if (at.position == kNone) return kNone;
            ++compared;
            if (at.tag == tag && key_at(at.position) == key) return at.position;
        }
    }

    // Calls `each(i, hash(key_of(i)))` for each i below `count`, in order, with the slot of each key
    // fetched a few keys ahead: a table larger than the cache fills at the pace of the work, not of
    // the memory.
    template <typename KeyOf, typename Each>
    void for_each_hashed(std::size_t count, const KeyOf& key_of, const Each& each) const {
        constexpr std::size_t kAhead = 16;
        std::array<std::size_t, kAhead> hashes{};
        const auto fetch = [&](std::size_t i) {
            hashes[i % kAhead] = hash(key_of(i));
            __builtin_prefetch(&slots_[first_slot(hashes[i % kAhead])]);
        };
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) fetch(i);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t hashed = hashes[i % kAhead];
            if (i + kAhead < count) fetch(i + kAhead);
            each(i, hashed);
        }
    }

private:
    struct Slot {
        std::uint32_t position = kNone;
        std::uint32_t tag = 0;
    };

    // The slot comes from the hash's low bits, the tag from its high ones.
    [[nodiscard]] static std::uint32_t tag_of(std::size_t hashed) {
        return static_cast<std::uint32_t>(hashed >> (8 * (sizeof(std::size_t) - sizeof(std::uint32_t))));
    }
    [[nodiscard]] std::size_t first_slot(std::size_t hashed) const { return hashed & (slots_.size() - 1); }
    [[nodiscard]] std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    std::vector<Slot> slots_;
};

}  // namespace core_guilds
