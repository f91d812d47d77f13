#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loopback_server {

// One request as it reached the server, logged after its handler and before its answer.
struct LoggedRequest {
    std::string method;
    std::string path;    // decoded
    std::string target;  // as the request line sent it, query included
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;

    [[nodiscard]] std::string header(std::string_view name) const;
    [[nodiscard]] bool has_header(std::string_view name) const;
};

// The certificate and key an HTTPS server presents.
struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// An HTTP server on 127.0.0.1 at a port the system chose, serving on its own threads from
// construction until destruction; with TLS files it speaks HTTPS. Routes are added before the
// requests that need them.
class Server {
public:
    explicit Server(std::optional<TlsFiles> tls = std::nullopt);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    [[nodiscard]] int port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    [[nodiscard]] std::string url(std::string_view path = "") const;

    // Answers every request for `path` with this status and body (any method).
    void answer(const std::string& path, int status, std::string body,
                std::string content_type = "application/json");
    // The underlying server, for handlers of the test's own.
    httplib::Server& routes() { return *server_; }

    [[nodiscard]] std::vector<LoggedRequest> requests() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<LoggedRequest> log_;
};

}  // namespace loopback_server
