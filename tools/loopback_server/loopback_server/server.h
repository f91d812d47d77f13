#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace loopback_server {

// One request as it reached the server, logged after its handler and before its answer.
struct LoggedRequest {
    std::string method;
    std::string path;    // decoded
    std::string target;  // as the request line sent it, query included
    std::string query;   // the target's part after "?", still encoded; empty without one
    std::multimap<std::string, std::string> params;  // the query's pairs, decoded
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;
    int connection = 0;  // the client's port: requests on one connection share it

    [[nodiscard]] std::string header(std::string_view name) const;
    [[nodiscard]] bool has_header(std::string_view name) const;
};

// The certificate and key an HTTPS server presents.
struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// How a route of `Server::on` answers, faults included.
struct Answer {
    enum class Body {
        Whole,
        // Half the body, then nothing until `stall` has passed (or the server stops); then the
        // connection closes.
        Stalled,
        // Half the body of the announced length, then the connection closes.
        CutShort,
    };

    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;  // e.g. Retry-After, Location
    std::chrono::milliseconds head_delay{0};  // before the head goes out; the server's stop ends it
    Body body_fault = Body::Whole;
    std::chrono::milliseconds stall{0};
};

// An HTTP server on 127.0.0.1 at a port the system chose, serving on its own threads from
// construction until destruction; with TLS files it speaks HTTPS. Routes are added before the
// requests that need them. A connection stays open for any number of requests.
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
    // Answers `method` on `raw_path`, compared with the request target's text before any "?" as it
    // came (so "a%2Fb" is not "a/b"). Serves only what no handler of `routes()` took.
    void on(const std::string& method, const std::string& raw_path, Answer answer);
    // The underlying server, for handlers of the test's own.
    httplib::Server& routes() { return *server_; }
    // Answers with `answer`, faults included, from a handler of the test's own; false when the server
    // stopped during its head delay (nothing is answered then).
    bool respond(const Answer& answer, httplib::Response& response);

    [[nodiscard]] std::vector<LoggedRequest> requests() const;
    // Requests whose head has arrived, counted before any handler runs (so a held one counts).
    [[nodiscard]] std::size_t arrived() const;

private:
    void serve_raw(const httplib::Request& request, httplib::Response& response);
    // Waits `delay` or until the server stops; false when it stopped.
    bool wait(std::chrono::milliseconds delay);

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;  // guards what follows
    std::vector<LoggedRequest> log_;
    std::size_t arrived_ = 0;
    std::map<std::pair<std::string, std::string>, Answer> raw_routes_;
    bool stopping_ = false;
    std::condition_variable stop_;
};

}  // namespace loopback_server
