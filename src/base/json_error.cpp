/*
 * Renders a JSON error, with its position unless the line is 0.
 */
#include "base/json_error.h"

namespace base {

std::string JsonError::display() const {
    if (line == 0) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace base
