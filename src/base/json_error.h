#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "base/error.h"

namespace base {

// The first problem the JSON reader met: a message such as "missing field `theme`" and the place where the
// reader stood, counted the way the documents' error texts count it (line from 1, column = bytes since the
// start of the line, so the column of the last byte read; 0 before anything on the line was read).
struct JsonError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    // "missing field `theme` at line 1 column 2"; the message alone when there is no position (line 0).
    [[nodiscard]] std::string display() const;
    [[nodiscard]] Error to_error() const { return Error(display()); }

    friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <typename T>
using JsonResult = std::expected<T, JsonError>;

}  // namespace base
