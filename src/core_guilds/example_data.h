#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core_guilds/example_source.h"

// The example community's builders. The Shell calls exactly one at start-up.
namespace core_guilds {

// The demo data: four servers, nine people, ten channels with their messages.
std::shared_ptr<ExampleSource> build_example_data();
// The demo data with 12 generated people and `count` generated messages in
// place of the first server's first channel's messages, the same on every run.
std::shared_ptr<ExampleSource> example_with_messages(std::uint64_t count);
// The demo data reduced to a user without servers.
std::shared_ptr<ExampleSource> example_without_servers();

// The day an example time text names with its day word: yesterday, or the last such weekday before
// today. None for a clock time alone, which is today's, as a message without a date counts.
std::optional<CalendarDate> written_on(std::string_view time, CalendarDate today);

// The xorshift64* generator behind the generated messages.
class SampleGenerator {
public:
    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15;
    static constexpr std::uint64_t kMultiplier = 0x2545F4914F6CDD1D;

    // One step; yields the raw new state.
    std::uint64_t next();
    // A draw below `n`: the stepped state times the multiplier, modulo n.
    std::uint64_t below(std::uint64_t n);

private:
    std::uint64_t state_ = kSeed;
};

// The `count` generated messages, ids "h0" onwards, authors "sample-0" to "sample-11".
std::vector<Message> generate_sample_messages(std::uint64_t count);

}  // namespace core_guilds
