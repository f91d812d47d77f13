#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace platform::http {

struct Header {
    std::string name;
    std::string value;

    friend bool operator==(const Header&, const Header&) = default;
};

enum class Method { Get, Post, Put, Delete };

// What to do with the body of a 2xx answer.
enum class SuccessBody { Read, Skip };

struct Response {
    int status = 0;
    // The final answer's headers in arrival order (an interim 1xx answer's are dropped).
    std::vector<Header> headers;
    std::string body;

    // The first header of that name, compared without letter case.
    [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<Header> headers;
    std::string body;
    SuccessBody success_body = SuccessBody::Read;
    // Called after every read of a 2xx answer's body with the answer so far (status, headers, the body
    // read until now) and the bytes that read added, and once more with 0 when the body has ended.
    std::function<void(const Response& so_far, std::size_t bytes)> on_read;
};

// Where a request failed: before the answer's head was complete (nothing usable came back), or while
// its body was read (the status is known).
enum class FailureStage { Transport, Body };

// Texts are lower-case and never hold the request's URL.
struct Failure {
    FailureStage stage = FailureStage::Transport;
    std::string text;
    int status = 0;  // the answer's status once its head came, else 0
};

struct ClientOptions {
    // Empty sends no User-Agent header at all.
    std::string user_agent;
    // The whole exchange, redirects included, from the first connection to the last byte; unset, none.
    std::optional<std::chrono::milliseconds> timeout = std::chrono::milliseconds{30000};
    // Each exchange's head must be complete this long after it began, and its body this long after
    // the head; unset, no such limit.
    std::optional<std::chrono::milliseconds> head_timeout;
    std::optional<std::chrono::milliseconds> body_timeout;
    // A body above this fails, and so does an answer that announces one.
    std::size_t max_body_bytes = 16 * 1024 * 1024;
    // How many redirects a send follows; with 0 a 3xx is an answer like any other.
    int max_redirects = 0;
    // Certificates to trust instead of the system's, for tests' own authorities. Verification of the
    // peer and its host name is never off.
    std::optional<std::filesystem::path> ca_file;
};

// One blocking HTTP client: every send uses a fresh handle, so any number of threads may send at once.
// Copies share name lookups, TLS sessions and open connections. Signals are never used for time-outs,
// loopback requests bypass any proxy, and secrets never leave in the clear: a URL must be https, or
// http to a loopback host, and so must every redirect followed.
class Client {
public:
    // Fails when the user agent is no valid header value or the library cannot be loaded or start.
    static base::Result<Client> create(ClientOptions options);

    [[nodiscard]] std::expected<Response, Failure> send(const Request& request) const;

    // Ends every send in flight on this client and its copies, and every later one, at once with a
    // Transport failure (for the quit).
    void close() const;

    [[nodiscard]] const ClientOptions& options() const;

    struct Shared;  // what copies share; opaque outside client.cpp

private:
    explicit Client(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<Shared> shared_;
};

// The URL's text as the library reads it (parts normalised, unsafe characters percent-encoded), or
// nothing when it is no URL (or the library cannot be loaded).
std::optional<std::string> parse_url(std::string_view text);

// Whether the URL's host is this computer: localhost, ::1 or an address of 127.0.0.0/8. False for
// what is no URL (or when the library cannot be loaded).
bool names_loopback_host(std::string_view url);

// Whether a header value may be sent as it is: no control character but the tab (CR, LF or NUL would
// end the header early; libcurl passes them all through).
bool is_safe_header_value(std::string_view value);
// Whether a header name is a non-empty HTTP token.
bool is_header_name(std::string_view name);

}  // namespace platform::http
