#pragma once

#include <string>
#include <string_view>

namespace framework {

// Names the calling OS thread. Linux keeps at most 15 bytes, so the name is cut
// there (never inside a UTF-8 sequence); the cut name is returned so the
// caller can log the full one next to it.
std::string name_current_thread(std::string_view full_name);

// The at most 15-byte form of `full_name` that the system keeps.
std::string os_thread_name(std::string_view full_name);

}  // namespace framework
