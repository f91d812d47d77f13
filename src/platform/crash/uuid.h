#pragma once

#include <string>

namespace platform::crash {

// A random (version 4) UUID from the system's cryptographic source, in lower-case
// hexadecimal grouped 8-4-4-4-12.
std::string random_uuid();

}  // namespace platform::crash
