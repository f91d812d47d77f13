// libFuzzer entry: every input is read as a minidump, and a dump that reads has
// each of its threads walked. Neither may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/native_crash/minidump_reader.h"
#include "platform/native_crash/stack_walker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::native_crash;
    const auto dump = read_minidump(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!dump) {
        (void)dump.error().display();
        return 0;
    }
    for (const DumpThread& thread : dump->threads) {
        if (thread.context) (void)walk_stack(*dump, thread, *thread.context);
    }
    if (dump->exception) {
        (void)exception_reason(dump->exception->code, dump->exception->flags);
        const DumpThread* crashed = dump->crashing_thread();
        if (crashed && dump->exception->context) (void)walk_stack(*dump, *crashed, *dump->exception->context);
        (void)dump->module_at(dump->exception->address);
    }
    return 0;
}
