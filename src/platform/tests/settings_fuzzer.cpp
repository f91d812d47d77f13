// libFuzzer entry: every input is read as a settings file. Reading must never
// crash, and settings that read must write a file that reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings =
        platform::parse_settings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!settings) {
        (void)settings.error().display();
        return 0;
    }
    const auto again = platform::parse_settings(platform::settings_json(*settings));
    if (!again || !(*again == *settings)) {
        std::fprintf(stderr, "settings do not read back equal after writing\n");
        __builtin_trap();
    }
    return 0;
}
