/*
 * Builds a UUID string from 16 bytes taken from the kernel's random source or, if that call fails,
 * from the clock, the process id and a counter. Both ways then go through the same version and
 * variant marking and the same formatting.
 */
#include "platform/crash/uuid.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace platform::crash {
namespace {

bool fill_random(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked, so each call continues where the last one
        // stopped.
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

// Without the random source a report still needs a name no other report has.
void fill_unique(std::array<std::uint8_t, 16>& bytes) {
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The process id fills the upper half and the counter the lower, so two calls in the same
    // clock tick start from different bytes.
    const std::uint64_t second = (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    std::memcpy(bytes.data(), &now, 8);
    std::memcpy(bytes.data() + 8, &second, 8);
}

}  // namespace

std::string random_uuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (!fill_random(bytes)) fill_unique(bytes);
    // Puts version 4 in the high half of byte 6 and, below, the variant bits 10 at the top of byte
    // 8: FF would become 4F and BF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace platform::crash
