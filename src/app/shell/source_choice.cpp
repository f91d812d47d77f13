// The example source's headers come before any Qt header: they name a function `emit`.
#include "core_guilds/example_data.h"
#include "core_guilds/example_source.h"
#include "core_guilds/signed_out_source.h"
#include "core_guilds/swappable_source.h"

#include "app/shell/source_choice.h"

namespace app::shell {
namespace {

// The message count for a benchmark that was given no item count.
constexpr std::uint64_t kBenchmarkMessages = 10000;

}  // namespace

bool is_automated(const ShellStart& start) {
    return start.options.bench.has_value() || start.unattended;
}

// The order of the checks is the priority. An empty example wins over an item count, and an item
// count wins over the API source even when a configuration exists.
SourceChoice choose_source(const ShellStart& start) {
    const bool automated = is_automated(start);
    if (start.api_config && !automated && !start.empty_example && !start.options.items) {
        return {SourceChoice::Kind::SignedOutSwappable, 0, false};
    }
    const bool still = !start.room_script || automated;
    if (start.empty_example) return {SourceChoice::Kind::EmptyExample, 0, still};
    if (start.options.items || start.options.bench) {
        // An explicit count beats the benchmark's: a benchmark with 500 items gets 500 messages,
        // one without gets 10000.
        return {SourceChoice::Kind::ExampleWithMessages, start.options.items.value_or(kBenchmarkMessages),
                still};
    }
    return {SourceChoice::Kind::Example, 0, still};
}

BuiltSource build_source(const ShellStart& start) {
    const auto choice = choose_source(start);
    if (choice.kind == SourceChoice::Kind::SignedOutSwappable) {
        auto signed_out = std::make_shared<core_guilds::SignedOutSource>();
        auto swappable = std::make_shared<core_guilds::SwappableSource>(signed_out);
        // The first two members are the same object, while the third is the signed-out source it
        // holds at the start.
        return {swappable, swappable, signed_out};
    }
    // Checked after the swappable case, so an override has no effect there. answers_at_once keeps
    // its false default, since nothing is known of how fast the override answers.
    if (start.example_override) return {start.example_override, nullptr, start.example_override};
    std::shared_ptr<core_guilds::ExampleSource> example;
    switch (choice.kind) {
        case SourceChoice::Kind::EmptyExample:
            example = core_guilds::example_without_servers();
            break;
        case SourceChoice::Kind::ExampleWithMessages:
            example = core_guilds::example_with_messages(choice.messages);
            break;
        // Only Example gets here, as SignedOutSwappable has already returned.
        default:
            example = core_guilds::build_example_data();
            break;
    }
    example->set_room_script(choice.still);
    return {example, nullptr, example, true};
}

}  // namespace app::shell
