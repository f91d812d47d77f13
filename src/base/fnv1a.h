#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// The 64-bit FNV-1a hash of `bytes`: stable across runs and machines, for names and seeds, never for
// security.
std::uint64_t fnv1a_64(std::string_view bytes);

}  // namespace base
