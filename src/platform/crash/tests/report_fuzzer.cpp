// libFuzzer entry: every input is read as a crash report file. Reading must
// never crash, and a report that reads must write, pretty and compact, into
// JSON that reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/crash/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::crash::CrashReport;
    const auto report = CrashReport::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!report) {
        (void)report.error().display();
        return 0;
    }
    for (const std::string& written : {report->to_json(), report->to_compact_json()}) {
        const auto again = CrashReport::from_json(written);
        if (!again || !(*again == *report)) {
            std::fprintf(stderr, "a crash report does not read back equal after writing\n");
            __builtin_trap();
        }
    }
    return 0;
}
