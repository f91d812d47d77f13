#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace platform::log {

// Which events pass: comma-separated directives, each a level ("info"), a
// target ("tavix::shell", every level) or target=level ("tavix::shell=debug").
// A target covers itself and the modules below it (tavix::shell covers
// tavix::shell::guilds); the longest matching target decides, else the bare
// level, else nothing passes. Levels: trace, debug, info, warn, error, off.
class Filter {
public:
    // None when any directive does not parse.
    static std::optional<Filter> parse(std::string_view directives);
    // The directives of the log-filter variable, or "info" when it is missing,
    // empty or does not parse.
    static Filter from_variable(const std::optional<std::string>& value);

    [[nodiscard]] bool allows(Level level, std::string_view target) const;

private:
    // Index into Level, with one past Error meaning off.
    using Threshold = int;
    struct Directive {
        std::string target;
        Threshold threshold;
    };

    std::optional<Threshold> fallback_;
    std::vector<Directive> by_target_;  // longest target first; among equal ones the later first
};

// The name of the log-filter environment variable.
inline constexpr const char* kLogFilterVariable = "TAVIX_LOG";

}  // namespace platform::log
