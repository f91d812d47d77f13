// libFuzzer entry: every input is read as each answer type. Reading must never
// crash, and a record that reads must write into JSON that reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core_guilds/storefront/read.h"
#include "core_guilds/storefront/write.h"

namespace {

using namespace core_guilds::storefront;

template <ResponseRecord R>
void read_and_check(std::string_view body) {
    const auto record = read_record<R>(body);
    if (!record) {
        (void)record.error().display();
        // Refused input is an ordinary result; display() has run by now, so building the error
        // text is fuzzed too.
        return;
    }
    // The round trip is dropped at compile time for records that can only be read.
    if constexpr (WritableRecord<R>) {
        const auto again = read_record<R>(write_record(*record).dump());
        // again is tested first because dereferencing an expected that holds an error is
        // undefined.
        if (!again || !(*again == *record)) {
            std::fprintf(stderr, "%s does not read back equal after writing\n", R::kTypeName.chars);
            // The trap ends the process, so libFuzzer reports a crash and keeps the input that
            // caused it.
            __builtin_trap();
        }
    }
}

template <ResponseRecord... Rs>
void read_as_each(std::string_view body) {
    (read_and_check<Rs>(body), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so the view carries its length.
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    // Written out by hand: a type added to ResponseRecord is fuzzed only once it is listed here as
    // well.
    read_as_each<GetStorefrontGuildsResponse, GetStorefrontProfileResponse,
                 GetStorefrontGuildsByGuildIdResponse, PostStorefrontGuildsByGuildIdTokenResponse,
                 GetStorefrontGuildsByGuildIdThreadsResponse, GetStorefrontGuildsByGuildIdVoiceStatesResponse,
                 GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse,
                 PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse,
                 GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse,
                 PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse,
                 ErrorBody>(body);
    return 0;
}
