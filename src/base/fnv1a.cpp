/*
 * Mixes in one byte at a time, xor before multiply; empty input gives the starting constant.
 */
#include "base/fnv1a.h"

namespace base {

std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace base
