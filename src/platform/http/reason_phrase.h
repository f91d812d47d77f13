#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// The standard reason phrase of an HTTP status ("Unauthorized" for 401), or nothing for a code that
// has none.
std::optional<std::string_view> reason_phrase(int status);
// The status with its phrase, "503 Service Unavailable", or "599 <unknown status code>".
std::string status_text(int status);

}  // namespace platform::http
