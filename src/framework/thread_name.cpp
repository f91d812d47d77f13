#include "framework/thread_name.h"

#include <pthread.h>

namespace framework {

std::string os_thread_name(std::string_view full_name) {
    constexpr std::size_t kMaxBytes = 15;
    if (full_name.size() <= kMaxBytes) return std::string(full_name);
    std::size_t cut = kMaxBytes;
    // Step back over continuation bytes so the name stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(full_name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(full_name.substr(0, cut));
}

std::string name_current_thread(std::string_view full_name) {
    std::string name = os_thread_name(full_name);
    ::pthread_setname_np(::pthread_self(), name.c_str());
    return name;
}

}  // namespace framework
