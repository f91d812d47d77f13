#pragma once

#include <cstdint>

namespace sound_pack {

// Where in the stereo field a sound plays; a sound that follows the tile takes it from the request.
enum class Side : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

}  // namespace sound_pack
