#pragma once

#include <expected>
#include <memory>
#include <string>

namespace base {

// What went wrong in one layer; `cause` keeps the lower layer's error so the
// whole chain can be shown as "saving the settings: writing …: disk full".
struct Error {
    std::string text;
    std::shared_ptr<const Error> cause;

    Error() = default;
    explicit Error(std::string text_) : text(std::move(text_)) {}
    Error(std::string text_, Error cause_)
        : text(std::move(text_)), cause(std::make_shared<const Error>(std::move(cause_))) {}

    // This error's text and every cause's, joined by ": ".
    [[nodiscard]] std::string display() const;
    // Wraps this error as the cause of a higher layer's `context`.
    [[nodiscard]] Error context(std::string outer) const& { return Error(std::move(outer), *this); }
};

template <typename T>
using Result = std::expected<T, Error>;

// The system's text for an errno value ("No such file or directory").
std::string system_error_text(int errno_value);
// An Error whose text is the system's description of `errno_value`.
Error system_error(int errno_value);

}  // namespace base
