#pragma once

#include <cstdint>
#include <optional>

#include "app/shell/shell_start.h"

namespace core_guilds {
class SwappableSource;
}

namespace app::shell {

// Which guild source a start gets, decided before anything is built.
struct SourceChoice {
    enum class Kind : std::uint8_t { SignedOutSwappable, EmptyExample, ExampleWithMessages, Example };
    Kind kind = Kind::Example;
    std::uint64_t messages = 0;  // with ExampleWithMessages
    bool still = false;          // the example's room script never plays
    bool operator==(const SourceChoice&) const = default;
};

// A benchmark request or the unattended switch.
bool is_automated(const ShellStart& start);
// The API source behind a swappable handle only with a configuration, in a
// run that is neither automated, nor empty, nor given "--items".
SourceChoice choose_source(const ShellStart& start);

// The chosen source; `swappable` is the same object in API-source mode, else
// none; `current` is the source behind the handle now.
struct BuiltSource {
    std::shared_ptr<core_guilds::Source> source;
    std::shared_ptr<core_guilds::SwappableSource> swappable;
    std::shared_ptr<core_guilds::Source> current;
    // The built-in example: in memory, so reading it never waits.
    bool answers_at_once = false;
};
BuiltSource build_source(const ShellStart& start);

}  // namespace app::shell
