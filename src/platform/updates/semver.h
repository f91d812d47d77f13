#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace platform::updates {

// A semantic version, "1.4.0-rc.1+build.5".
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // identifiers between "-" and "+"
    std::vector<std::string> build;        // identifiers after "+"

    // The canonical text.
    [[nodiscard]] std::string text() const;

    // Numbers, then pre-release (none ranks above any), then build metadata as the last key (none ranks
    // below any); identifiers one by one, numeric ones as numbers and below alphanumeric ones, a shorter
    // list below a longer one it begins.
    friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
    friend bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }
};

// Strict semantic-version text: no leading zeros in numbers or numeric pre-release identifiers, every
// identifier non-empty and of [0-9A-Za-z-].
base::Result<SemVer> parse_semver(std::string_view text);

}  // namespace platform::updates
