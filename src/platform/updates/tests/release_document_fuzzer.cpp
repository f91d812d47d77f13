// libFuzzer entry: every input is read as a release server's answer. Reading must never crash, a
// version that reads must write canonical text that reads back equal, and picking the package of a
// document that reads must never fail for a document without platforms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/updates/release_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::updates;
    const auto document = read_release_document(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) {
        (void)document.error().display();
        return 0;
    }
    const auto again = parse_semver(document->version.text());
    if (!again || *again != document->version || again->text() != document->version.text()) {
        std::fprintf(stderr, "a version does not read back equal after writing\n");
        __builtin_trap();
    }
    const auto package = pick_package(*document, "linux-x86_64");
    if (!document->platforms && !package) {
        std::fprintf(stderr, "a document without platforms has no package\n");
        __builtin_trap();
    }
    return 0;
}
