/*
 * Runs an HTTP or HTTPS server for tests on a thread of its own and records what it is sent. A
 * request is counted on arrival, then offered to the httplib handlers; what comes out as an error
 * is looked up among the raw routes, and the request is logged just before its answer is written.
 * One mutex guards the log, the count, the raw routes and the stop flag, which handler threads
 * share with the test. Delays and stalls sleep on a condition variable, so destruction can cut
 * them short.
 */
#include "loopback_server/server.h"

#include <stdexcept>

namespace loopback_server {

// An absent header and an empty one both give an empty string; has_header tells them apart.
std::string LoggedRequest::header(std::string_view name) const {
    const auto it = headers.find(std::string(name));
    return it == headers.end() ? std::string() : it->second;
}

bool LoggedRequest::has_header(std::string_view name) const {
    return headers.contains(std::string(name));
}

Server::Server(std::optional<TlsFiles> tls) {
    if (tls) {
        server_ = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
        if (!server_->is_valid())
            throw std::runtime_error("the loopback test server could not load its certificate");
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    // Runs once the body is read and before the answer is written, so the log is complete by the time
    // the client has its answer.
    server_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        const auto question = request.target.find('?');
        // Filled by position, so the order must match the fields of LoggedRequest. For
        // "/a%2Fb?x=1" the query is "x=1".
        LoggedRequest logged{
            request.method,
            request.path,
            request.target,
            question == std::string::npos ? std::string() : request.target.substr(question + 1),
            {request.params.begin(), request.params.end()},
            {request.headers.begin(), request.headers.end()},
            request.body,
            request.remote_port};
        const std::lock_guard lock(mutex_);
        log_.push_back(std::move(logged));
    });
    server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        const std::lock_guard lock(mutex_);
        // Unhandled lets routing go on as usual after the count.
        ++arrived_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // What no handler took reaches the error handler as a 404, with its body read by then.
    server_->set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
        serve_raw(request, response);
    });
    server_->set_keep_alive_max_count(100000);
    // The head and the body go out in two writes; without this the body waits for the client's delayed
    // acknowledgement of the head, some 40 ms an answer.
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Both throws come before the thread starts; unwinding past a joinable std::thread would end
    // the process.
    if (port_ <= 0) throw std::runtime_error("the loopback test server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the loop runs, so wait for it: the socket already queues connections.
    while (!server_->is_running()) std::this_thread::yield();
}

Server::~Server() {
    {
        // Set under the lock, so a handler between checking the flag and going to sleep cannot
        // miss the notification. Waiters are woken before stop() and join(), since the listening
        // thread ends only after its running handlers have.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    server_->stop();
    thread_.join();
}

std::string Server::url(std::string_view path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void Server::answer(const std::string& path, int status, std::string body, std::string content_type) {
    const auto handler = [status, body, content_type](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, content_type);
    };
    server_->Get(path, handler);
    server_->Post(path, handler);
}

void Server::on(const std::string& method, const std::string& raw_path, Answer answer) {
    const std::lock_guard lock(mutex_);
    // A second call for the same method and path replaces the earlier answer.
    raw_routes_.insert_or_assign({method, raw_path}, std::move(answer));
}

bool Server::wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // wait_for returns the flag: false after a full delay, true on a stop, hence the negation. The
    // mutex is released during the sleep, so other requests are still logged.
    return !stop_.wait_for(lock, delay, [this] { return stopping_; });
}

void Server::serve_raw(const httplib::Request& request, httplib::Response& response) {
    const std::string raw_path = request.target.substr(0, request.target.find('?'));
    std::optional<Answer> found;
    {
        const std::lock_guard lock(mutex_);
        const auto it = raw_routes_.find({request.method, raw_path});
        if (it == raw_routes_.end()) return;
        // Copied so the lock is gone before respond(), whose wait() takes the same mutex and would
        // deadlock.
        found = it->second;
    }
    respond(*found, response);
}

bool Server::respond(const Answer& answer, httplib::Response& response) {
    if (answer.head_delay.count() > 0 && !wait(answer.head_delay)) return false;
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (answer.body_fault == Answer::Body::Whole) {
        response.body = answer.body;
        if (!answer.content_type.empty()) response.set_header("Content-Type", answer.content_type);
        return true;
    }
    // Announces the full length but delivers half. The provider runs after this function has
    // returned, so it holds its own copy of the answer. With 5 bytes, half is 2: the first call
    // writes 2, the next comes at offset 2 and returns false, which makes httplib drop the
    // connection 3 bytes short.
    response.set_content_provider(answer.body.size(), answer.content_type,
                                  [this, answer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      const std::size_t half = answer.body.size() / 2;
                                      if (offset < half) {
                                          sink.write(answer.body.data() + offset, half - offset);
                                          return true;
                                      }
                                      if (answer.body_fault == Answer::Body::Stalled) wait(answer.stall);
                                      return false;
                                  });
    return true;
}

std::size_t Server::arrived() const {
    // May exceed the size of requests() while a handler is still holding a request.
    const std::lock_guard lock(mutex_);
    return arrived_;
}

std::vector<LoggedRequest> Server::requests() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

}  // namespace loopback_server
