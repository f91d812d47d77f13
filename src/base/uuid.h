#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// A random (version 4) UUID from the system's cryptographic source, in lower-case
// hexadecimal grouped 8-4-4-4-12.
std::string random_uuid();

// Any common text of a UUID (8-4-4-4-12 groups, 32 digits without hyphens, the groups in braces, or
// after "urn:uuid:"; digits in either case) as lower-case 8-4-4-4-12 text; nothing for anything else.
std::optional<std::string> parse_uuid(std::string_view text);

}  // namespace base
