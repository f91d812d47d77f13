// libFuzzer entry: every input is read as a hand-over line and as the running instance's answer. Reading
// must never crash, and a line that reads must write a line that reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/activation.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s does not read back equal after writing\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::instance;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (const auto answer = parse_answer(line)) {
        // Only the very line an answer is written as reads as one.
        if (render_answer_line(*answer) != line) fail("an answer");
    }
    const auto activation = parse_activation(line);
    if (!activation) {
        (void)activation.error().display();
        return 0;
    }
    const auto again = parse_activation(render_activation_line(*activation));
    if (!again || !(*again == *activation)) fail("an activation");
    return 0;
}
