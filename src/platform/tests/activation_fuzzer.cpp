// libFuzzer entry: every input is read as a hand-over line. Reading must never
// crash, and an activation that reads must write a line that reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/activation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::instance;
    const auto activation = parse_activation(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!activation) {
        (void)activation.error().display();
        return 0;
    }
    const auto again = parse_activation(render_activation_line(*activation));
    if (!again || !(*again == *activation)) {
        std::fprintf(stderr, "an activation does not read back equal after writing\n");
        __builtin_trap();
    }
    return 0;
}
