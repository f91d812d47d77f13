#pragma once

#include <cstdint>
#include <string>

#include "core_guilds/storefront/error_body.h"

namespace core_guilds::storefront::client {

// The error of every call of the product's API. Texts never carry the bearer token.
class ApiError {
public:
    enum class Kind { Transport, Status, Decode };

    static ApiError transport(std::string text) { return {Kind::Transport, std::move(text), 0, {}}; }
    static ApiError status(std::uint16_t status, ErrorDetail detail) {
        return {Kind::Status, {}, status, std::move(detail)};
    }
    static ApiError decode(std::string text) { return {Kind::Decode, std::move(text), 0, {}}; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // The HTTP status of Status; 0 for the others.
    [[nodiscard]] std::uint16_t status() const { return status_; }
    [[nodiscard]] const ErrorDetail& detail() const { return detail_; }
    // The HTTP layer's or the reader's text of Transport and Decode; empty for Status.
    [[nodiscard]] const std::string& text() const { return text_; }

    // "could not reach the API: …", "the API answered 403 forbidden: …", "unexpected answer from the API: …"
    [[nodiscard]] std::string display() const;

    friend bool operator==(const ApiError&, const ApiError&) = default;

private:
    ApiError(Kind kind, std::string text, std::uint16_t status, ErrorDetail detail)
        : kind_(kind), text_(std::move(text)), status_(status), detail_(std::move(detail)) {}

    Kind kind_;
    std::string text_;
    std::uint16_t status_;
    ErrorDetail detail_;
};

}  // namespace core_guilds::storefront::client
