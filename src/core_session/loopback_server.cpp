/*
 * Serves the callback request over non-blocking sockets from the caller's thread, one pass at a
 * time. A pass accepts waiting connections, then reads from the held ones into their buffers; a
 * complete head is parsed and gets either an error answer or, when path and state match, the page,
 * which ends the service. A connection that got an error stays held without a buffer, so its later
 * bytes are read and dropped until the peer closes or its lifetime runs out. Once a pass has
 * returned a callback the listener is closed, so no further pass should be run.
 */
#include "core_session/loopback_server.h"

#include <sys/socket.h>

#include <cerrno>

#include "base/utf8.h"
#include "platform/http/form.h"

namespace core_session {
namespace {

// After the page, bytes the browser sent beyond its head are read away before closing: closing with
// unread bytes makes the system reset the connection, and the browser may lose the page with it.
void drain(const Socket& socket) {
    char scrap[4096];
    // The bound of 64 reads of 4096 bytes, 256 KiB in all, keeps a peer that never stops sending
    // from holding the server here.
    for (int round = 0; round < 64; ++round) {
        const auto got = recv(socket.fd(), scrap, sizeof scrap, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace

CallbackRequest read_callback_request(std::string_view head) {
    // The views below point into this repaired copy, so it must live as long as they are used.
    const std::string text = base::to_valid_utf8(head);
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view target;
    // For another method the target stays empty, and so does the path, which makes the request no
    // callback.
    if (line.starts_with("GET ")) {
        target = line.substr(4);
        target = target.substr(0, target.find(' '));
    }
    // Without a question mark this is npos and the path is the whole target: "/callback" and
    // "/callback?code=a" both match, "/callback/" does not.
    const auto question = target.find('?');
    const std::string_view path = target.substr(0, question);
    CallbackRequest request;
    if (path != "/callback") return request;
    request.is_callback = true;
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // For "code=a&&state=x&code=b" the pieces are code=a, an empty one that is skipped, state=x,
    // and a second code that is ignored because its slot is filled.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) continue;
        const auto equals = piece.find('=');
        // Decoding comes after the split, so an encoded "&" or "=" stays inside its value. The
        // result is repaired again because percent escapes can produce invalid UTF-8 that the
        // first repair could not see.
        const std::string name =
            base::to_valid_utf8(platform::http::decode_form_component(piece.substr(0, equals)));
        const std::string_view raw_value =
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        std::optional<std::string>* slot = name == "code"                ? &request.query.code
                                           : name == "state"             ? &request.query.state
                                           : name == "iss"               ? &request.query.iss
                                           : name == "error"             ? &request.query.error
                                           : name == "error_description" ? &request.query.error_description
                                                                         : nullptr;
        // The test is for presence, not content: a first "code=" stores an empty string and still
        // shuts out a later code.
        if (slot != nullptr && !*slot)
            *slot = base::to_valid_utf8(platform::http::decode_form_component(raw_value));
    }
    return request;
}

std::string loopback_answer(std::string_view status, std::string_view body) {
    std::string answer = "HTTP/1.1 " + std::string(status) + "\r\n";
    answer += "Content-Type: text/html; charset=utf-8\r\n";
    // The length is in bytes, not characters, which matters for a page with non-ASCII text.
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "Cache-Control: no-store\r\n";
    answer += "Referrer-Policy: no-referrer\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += body;
    return answer;
}

LoopbackServer::LoopbackServer(Socket listener, std::string expected_state, std::string page,
                               const LoopbackTime& time)
    : listener_(std::move(listener)),
      expected_state_(std::move(expected_state)),
      page_(std::move(page)),
      time_(time) {}

LoopbackServer::Pass LoopbackServer::run_pass(framework::Instant now) {
    Pass pass;
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode; without
        // the flag here, a silent peer would block the whole pass in recv.
        const int fd = accept4(listener_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        pass.active = true;
        // The oldest goes unanswered: a hostile peer holds at most the eight newest slots.
        if (connections_.size() >= kMaxConnections) connections_.erase(connections_.begin());
        connections_.push_back(Connection{std::string(), now, Socket(fd)});
    }
    // The index moves on only past a kept connection, since erasing shifts the next one into the
    // same position.
    for (std::size_t i = 0; i < connections_.size();) {
        switch (serve(connections_[i], now, pass)) {
            case Served::Finished:
                // This destroys the connection that serve was just given, and any others still
                // waiting, so the loop must not go on.
                connections_.clear();
                listener_.close();
                return pass;
            case Served::Removed:
                pass.active = true;
                connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            case Served::Kept:
                ++i;
                break;
        }
    }
    return pass;
}

LoopbackServer::Served LoopbackServer::serve(Connection& connection, framework::Instant now, Pass& pass) {
    char chunk[kReceiveBytes];
    // 17 receives of 1024 bytes make 17408, just over the 16384 allowed for a head, so one pass
    // can detect an oversized head, yet a fast sender cannot keep the others waiting.
    for (int round = 0; round < kReceivesPerPass; ++round) {
        const auto got = recv(connection.socket.fd(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0 && errno == EINTR) continue;
        // Zero means the peer has finished sending, so a head that is still incomplete can never
        // be completed.
        if (got <= 0) return Served::Removed;
        pass.active = true;
        if (!connection.buffer) continue;
        connection.buffer->append(chunk, static_cast<std::size_t>(got));
        // The end of the head is looked for before the size is judged, so a head completed by the
        // chunk that crosses the limit is still handled. The buffer never exceeds 16384 + 1024
        // bytes.
        if (connection.buffer->size() >= 4 && connection.buffer->find("\r\n\r\n") != std::string::npos) {
            if (auto callback = handle_request(connection, now)) {
                pass.callback = std::move(callback);
                return Served::Finished;
            }
        } else if (connection.buffer->size() > kMaxHeadBytes) {
            connection.buffer.reset();
            send_error(connection, "431 Request Header Fields Too Large", now);
        }
    }
    // Receiving does not renew `since`, so a peer that trickles bytes is dropped too; only an
    // error answer restarts the five seconds.
    if (now - connection.since >= kConnectionLifetime) return Served::Removed;
    return Served::Kept;
}

std::optional<LoopbackCallback> LoopbackServer::handle_request(Connection& connection,
                                                               framework::Instant now) {
    const std::string head = std::move(*connection.buffer);
    connection.buffer.reset();
    CallbackRequest request = read_callback_request(head);
    if (!request.is_callback) {
        send_error(connection, "404 Not Found", now);
        return std::nullopt;
    }
    // An absent state compares unequal to any string, even an empty one.
    if (request.query.state != expected_state_) {
        send_error(connection, "400 Bad Request", now);
        return std::nullopt;
    }
    send_answer(connection.socket, loopback_answer("200 OK", page_));
    // Ending the sending side first tells the browser the page is complete, while the socket can
    // still be read by drain.
    shutdown(connection.socket.fd(), SHUT_WR);
    drain(connection.socket);
    return std::move(request.query);
}

void LoopbackServer::send_error(Connection& connection, std::string_view status, framework::Instant now) {
    send_answer(connection.socket, loopback_answer(status, {}));
    // The connection is only half closed and stays in the list, so later passes go on reading it;
    // the fresh `since` gives the peer a full lifetime to take the answer.
    shutdown(connection.socket.fd(), SHUT_WR);
    connection.since = now;
}

void LoopbackServer::send_answer(const Socket& socket, std::string_view bytes) {
    const framework::Instant started = time_.clock.now();
    while (!bytes.empty()) {
        const auto sent = send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        // The two seconds run from the start of the answer, not from the last progress, and are
        // checked only when the socket is full. The pass waits here meanwhile, so other
        // connections are not served.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            time_.clock.now() - started < kSendPatience) {
            time_.sleep(kSendRetry);
            continue;
        }
        return;
    }
}

}  // namespace core_session
