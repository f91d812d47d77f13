#include "base/error.h"

#include <cstring>

namespace base {

std::string Error::display() const {
    std::string out = text;
    for (const Error* e = cause.get(); e != nullptr; e = e->cause.get()) {
        if (e->text.empty()) continue;
        if (!out.empty()) out += ": ";
        out += e->text;
    }
    return out;
}

std::string system_error_text(int errno_value) {
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in `buffer`.
    return ::strerror_r(errno_value, buffer, sizeof buffer);
}

Error system_error(int errno_value) {
    return Error(system_error_text(errno_value));
}

}  // namespace base
