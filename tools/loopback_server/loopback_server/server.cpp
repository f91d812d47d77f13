#include "loopback_server/server.h"

#include <stdexcept>

namespace loopback_server {

std::string LoggedRequest::header(std::string_view name) const {
    const auto it = headers.find(std::string(name));
    return it == headers.end() ? std::string() : it->second;
}

bool LoggedRequest::has_header(std::string_view name) const { return headers.contains(std::string(name)); }

Server::Server(std::optional<TlsFiles> tls) {
    if (tls) {
        server_ = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
        if (!server_->is_valid()) throw std::runtime_error("the loopback test server could not load its certificate");
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    // Runs once the body is read and before the answer is written, so the log is complete by the time
    // the client has its answer.
    server_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        const std::lock_guard lock(mutex_);
        log_.push_back(LoggedRequest{request.method, request.path, request.target, {request.headers.begin(), request.headers.end()},
                                     request.body});
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback test server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the loop runs, so wait for it: the socket already queues connections.
    while (!server_->is_running()) std::this_thread::yield();
}

Server::~Server() {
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

std::vector<LoggedRequest> Server::requests() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

}  // namespace loopback_server
