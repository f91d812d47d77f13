/*
 * Sends blocking HTTP requests through libcurl and gathers each answer in memory within limits of
 * size and time. Client::send checks the address, runs one exchange per hop and follows redirects
 * itself, so a new address passes the same check as the first. An exchange leases a multi handle
 * from the state that copies of a client share, drives it on the calling thread, and lets two
 * callbacks fill one Exchange record. A callback that stops the transfer leaves its reason in that
 * record, where it takes precedence over libcurl's error text. The libcurl function table must
 * have loaded before any of this runs.
 */
#include "platform/http/client.h"

#include <arpa/inet.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <memory>
#include <mutex>

#include "base/ascii.h"
#include "platform/http/curl_functions.h"

namespace platform::http {
namespace {

// Compared as text because inet_pton with AF_INET reads only dotted IPv4. libcurl returns an IPv6
// host with its brackets, so that form is listed too.
constexpr std::string_view kLoopbackNames[] = {"localhost", "[::1]", "::1"};

// Reached only once curl_functions() succeeded: through a client, or after a check.
const CurlFunctions& curl() {
    return **curl_functions();
}

// localhost, ::1 or any address of 127.0.0.0/8.
bool is_loopback_host(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return (ntohl(address.s_addr) >> 24) == 127;
    return std::ranges::any_of(
        kLoopbackNames, [&](std::string_view name) { return base::equals_ignoring_ascii_case(host, name); });
}

// A header line: optional white space around the name and the value, and its CRLF.
std::string_view trim(std::string_view text) {
    return base::trim_ascii(text, base::kSpaceTabAndLineEnds);
}

// libcurl's texts are capitalised sentences without the URL; ours are lower-case, but for a leading
// abbreviation ("SSL connect error").
std::string library_text(CURLcode code) {
    std::string text = curl().curl_easy_strerror(code);
    // An upper-case second letter marks an abbreviation: "SSL connect error" stays, while "Timeout
    // was reached" becomes "timeout was reached". The size test keeps text[1] from being read in a
    // shorter text.
    const bool abbreviation = text.size() > 1 && base::ascii_lower(text[1]) != text[1];
    if (!text.empty() && !abbreviation) text[0] = base::ascii_lower(text[0]);
    return text;
}

// libcurl gives one text for both ways a peer's certificate fails. A chain no trusted authority signed
// ends the handshake with the chain check's own error; the host name is checked after a chain that
// passed, which leaves that result passed, unrecorded, or the mismatch itself.
std::string certificate_text(CURL* handle) {
    // The starting value counts as a passed chain, so if libcurl writes nothing the text names the
    // host name as the cause.
    long chain = X509_V_ERR_UNSPECIFIED;
    curl().curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &chain);
    const bool chain_passed =
        chain == X509_V_OK || chain == X509_V_ERR_UNSPECIFIED || chain == X509_V_ERR_HOSTNAME_MISMATCH;
    return chain_passed ? "the server's certificate is for another host name"
                        : "the server's certificate is not from a trusted authority";
}

Failure transport_failure(std::string text) {
    return Failure{FailureStage::Transport, std::move(text), 0};
}

std::string larger_than(std::size_t bytes) {
    return "the answer is larger than " + std::to_string(bytes) + " bytes";
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl().curl_url_cleanup(url); }
};
// Strings that libcurl allocates have to go back through its own curl_free, not through free or
// delete.
struct CurlStringDeleter {
    void operator()(char* text) const { curl().curl_free(text); }
};
struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl().curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl().curl_slist_free_all(list); }
};

// A part that is absent and a read that fails both give an empty string. The raw text is owned
// before it is copied, so it is freed even if the copy throws.
std::string url_part(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl().curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
    const std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return raw;
}

using UrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Parsed once, so what is checked is exactly what libcurl connects to. Codes and tokens never travel
// in the clear: https anywhere, plain http only to this machine.
std::expected<UrlHandle, Failure> checked_url(const std::string& text) {
    UrlHandle url(curl().curl_url());
    // With no flags set, libcurl guesses no scheme, so an address without one is refused here. The
    // null test comes first so that a failed curl_url never reaches curl_url_set.
    if (!url || curl().curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::unexpected(transport_failure("the address is not a valid URL"));
    const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
    if (base::equals_ignoring_ascii_case(scheme, "https")) return url;
    if (!base::equals_ignoring_ascii_case(scheme, "http"))
        return std::unexpected(transport_failure("the address is neither http nor https"));
    const std::string host = url_part(url.get(), CURLUPART_HOST);
    if (!is_loopback_host(host))
        return std::unexpected(transport_failure("plain http is allowed only to this computer"));
    return url;
}

// What the callbacks learn while one request runs.
struct Exchange {
    // Borrowed, like the handle below: both must outlive the transfer, as must the Exchange
    // itself, since libcurl holds a raw pointer to it.
    const Request* request = nullptr;
    std::size_t max_body_bytes = 0;
    CURL* handle = nullptr;
    Response response;
    // Set at the blank line that ends the final answer's head. It switches drive from the head
    // limit to the body limit and decides whether a failure is reported as Transport or Body.
    bool head_complete = false;
    // Tells the write error that on_body causes by refusing an unwanted body from a real one, so
    // send_once can still return the answer.
    bool body_skipped = false;
    std::optional<std::uint64_t> announced_length;
    std::string own_failure;  // set when a callback stopped the transfer on purpose
};

long current_status(CURL* handle) {
    long status = 0;
    curl().curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// libcurl calls this once per header line, the status line and the closing blank line included.
// Returning a count other than the one received makes libcurl end the transfer with an error,
// which is how the zero returns below stop it. The data has no terminating NUL, hence the view
// with a length.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer begins (after an interim 1xx): only the final one's headers count.
        exchange.response.headers.clear();
        return line.size();
    }
    if (trim(line).empty()) {
        const long status = current_status(exchange.handle);
        // The blank line after an interim 1xx answer ends nothing: the body limit does not start
        // and no status is stored until the final head is in.
        if (status >= 200) {
            // Flag and status are set before the length is judged, so an answer refused for its
            // announced size is reported as a Body failure with its status. A body that will be
            // skipped is not judged by its length.
            exchange.head_complete = true;
            exchange.response.status = static_cast<int>(status);
            const bool skipped = exchange.request->success_body == SuccessBody::Skip && is_success(status);
            if (!skipped && exchange.announced_length) {
                if (*exchange.announced_length > exchange.max_body_bytes) {
                    exchange.own_failure = larger_than(exchange.max_body_bytes);
                    return 0;
                }
                // The whole body's room at once: no copy while it arrives.
                exchange.response.body.reserve(static_cast<std::size_t>(*exchange.announced_length));
            }
        }
        return line.size();
    }
    // Only the first colon splits the line, so a value such as "10:20:30" keeps its own colons.
    // Lines without a colon are passed over.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return line.size();
    Header header{std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))};
    // libcurl reads "1,000" as 1 and would cut the body short without a word.
    if (base::equals_ignoring_ascii_case(header.name, "Content-Length") &&
        (header.value.empty() ||
         !std::ranges::all_of(header.value, [](unsigned char c) { return std::isdigit(c); }))) {
        exchange.own_failure = "the answer's Content-Length is not a number";
        return 0;
    }
    if (base::equals_ignoring_ascii_case(header.name, "Content-Length")) {
        std::uint64_t length = 0;
        const auto [end, error] =
            std::from_chars(header.value.data(), header.value.data() + header.value.size(), length);
        // With only digits left, parsing can fail just by overflow. A number too big for 64 bits
        // is recorded as the largest value, so it is treated as too large under any smaller cap
        // instead of being ignored.
        exchange.announced_length = error == std::errc() ? length : std::numeric_limits<std::uint64_t>::max();
    }
    exchange.response.headers.push_back(std::move(header));
    return line.size();
}

// Doubles the body's room as a string would, but a step past half the cap goes to the cap itself: the room
// never passes the cap, and a copy into new room holds at most the cap (the old room and as much again).
void make_room(std::string& body, std::size_t needed, std::size_t cap) {
    // `needed` must not pass `cap`, which on_body checks before calling. With a cap of 16 MiB,
    // room for 3 MiB doubles to 6; room for 6 would double to 12, which is past half the cap, so
    // it goes straight to 16.
    if (needed <= body.capacity()) return;
    std::size_t room = std::max(needed, body.capacity() * 2);
    if (room > cap / 2) room = cap;
    body.reserve(room);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    const long status = current_status(exchange.handle);
    // Comes before the size check, so an unwanted body of a 2xx answer cannot fail for being too
    // large. Returning 0 ends the transfer without reading the rest.
    if (exchange.request->success_body == SuccessBody::Skip && is_success(status)) {
        exchange.body_skipped = true;
        return 0;
    }
    // Counts what really arrives, since an answer need not announce its length. With a cap of 10
    // and 8 bytes held, 2 more fit and 3 more stop the transfer before anything is appended.
    if (exchange.response.body.size() + bytes > exchange.max_body_bytes) {
        exchange.own_failure = larger_than(exchange.max_body_bytes);
        return 0;
    }
    make_room(exchange.response.body, exchange.response.body.size() + bytes, exchange.max_body_bytes);
    exchange.response.body.append(data, bytes);
    // Runs after the append, so the callback sees the new bytes in the body. It runs on the
    // sending thread inside curl_multi_perform, so slow work in it holds up the transfer.
    if (exchange.request->on_read && is_success(status)) exchange.request->on_read(exchange.response, bytes);
    return bytes;
}

const char* method_name(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
    }
    return "GET";
}

std::string closed_text() {
    return "the client was closed";
}

}  // namespace

// Name lookups and TLS sessions live in one share object. Connections live in multi handles, each
// driven by one thread at a time and handed back to a pool after its exchange: libcurl does not
// support one connection cache shared by concurrent threads.
struct Client::Shared {
    ClientOptions options;
    CURLSH* share = nullptr;
    // One lock for each kind of data libcurl shares, indexed by curl_lock_data, so a thread using
    // name lookups does not block one using TLS sessions.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;

    std::mutex mutex;  // guards what follows
    bool closed = false;
    std::vector<CURLM*> idle;
    // A leased handle stays listed here until give_back, so that close can find it and wake the
    // thread waiting on it.
    std::vector<CURLM*> busy;

    explicit Shared(ClientOptions given) : options(std::move(given)) {
        share = curl().curl_share_init();
        // Without a share object the client still works: send_once leaves the option unset, and
        // name lookups and TLS sessions are not shared through it.
        if (share == nullptr) return;
        curl().curl_share_setopt(
            share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
                static_cast<Shared*>(user)->share_locks.at(data).lock();
            });
        curl().curl_share_setopt(
            share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
                static_cast<Shared*>(user)->share_locks.at(data).unlock();
            });
        // libcurl keeps this address for the lock callbacks, so the object must stay where it was
        // built. That is why copying is deleted and clients hold it by shared_ptr.
        curl().curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl().curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl().curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~Shared() {
        for (CURLM* multi : idle) curl().curl_multi_cleanup(multi);
        if (share != nullptr) curl().curl_share_cleanup(share);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // A multi handle for one exchange, or nothing once closed.
    std::expected<CURLM*, Failure> lease() {
        // Takes the handle returned last, whose connections are the most recently used, and makes
        // a new one only when none is idle. The pool therefore grows to the largest number of
        // exchanges that ran at once.
        const std::lock_guard lock(mutex);
        if (closed) return std::unexpected(transport_failure(closed_text()));
        CURLM* multi = nullptr;
        if (idle.empty()) {
            multi = curl().curl_multi_init();
            if (multi == nullptr)
                return std::unexpected(transport_failure("the HTTP library could not start a request"));
        } else {
            multi = idle.back();
            idle.pop_back();
        }
        busy.push_back(multi);
        return multi;
    }
    void give_back(CURLM* multi) {
        const std::lock_guard lock(mutex);
        std::erase(busy, multi);
        // close could only wake this handle, because its own thread was still driving it, so the
        // thread frees it here.
        if (closed) {
            curl().curl_multi_cleanup(multi);
        } else {
            idle.push_back(multi);
        }
    }
    [[nodiscard]] bool is_closed() {
        const std::lock_guard lock(mutex);
        return closed;
    }
    void close() {
        // Holding the mutex keeps every busy handle alive during the wake-ups, since give_back
        // needs the same mutex before it can free one. A wake-up sent just before a thread starts
        // to poll still ends that poll. Closing twice does no harm: the idle list is empty by
        // then.
        const std::lock_guard lock(mutex);
        closed = true;
        for (CURLM* multi : busy) curl().curl_multi_wakeup(multi);
        for (CURLM* multi : idle) curl().curl_multi_cleanup(multi);
        idle.clear();
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// Returns the handle on every way out of send_once, early failures included. It is declared there
// before the easy handle, so the easy handle is destroyed first and the multi handle reaches the
// pool with nothing of this exchange in use.
struct MultiLease {
    Client::Shared* shared;
    CURLM* multi;
    ~MultiLease() { shared->give_back(multi); }
};

// Drives one transfer to its end, its head and body within their limits, or until the client closes.
CURLcode drive(Client::Shared& shared, CURLM* multi, CURL* handle, Exchange& exchange) {
    const auto& options = shared.options;
    const auto started = Clock::now();
    std::optional<Clock::time_point> body_started;
    curl().curl_multi_add_handle(multi, handle);
    CURLcode result = CURLE_OK;
    // Each round lets libcurl work, looks for the end, checks for closing and the time limits, and
    // only then waits. Codes set here for a failure with own_failure text only need to differ from
    // CURLE_OK, as send_once reports the text.
    for (;;) {
        int running = 0;
        const CURLMcode driven = curl().curl_multi_perform(multi, &running);
        if (driven != CURLM_OK) {
            exchange.own_failure = curl().curl_multi_strerror(driven);
            result = CURLE_RECV_ERROR;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl().curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                done = true;
                result = message->data.result;
            }
        }
        // Tested before closing and the limits, so a transfer that finished in this round keeps
        // its own result even if the client was closed meanwhile.
        if (done) break;
        if (shared.is_closed()) {
            exchange.own_failure = closed_text();
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const auto now = Clock::now();
        // The body limit runs from the first round that sees the head complete. With 5 s for the
        // head and 60 s for the body, a head seen after 2 s moves the deadline from 5 s to 62 s
        // after the start.
        if (exchange.head_complete && !body_started) body_started = now;
        std::optional<Clock::time_point> deadline;
        if (!exchange.head_complete && options.head_timeout) deadline = started + *options.head_timeout;
        if (body_started && options.body_timeout) deadline = *body_started + *options.body_timeout;
        if (deadline && now >= *deadline) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // libcurl shortens the wait to its own next timer; a second at most keeps the limits honest.
        auto wait = std::chrono::milliseconds(1000);
        // Rounded up because 0.4 ms left would otherwise become a wait of 0, and the loop would
        // spin until the deadline. As the deadline is still ahead here, the wait is at least 1 ms.
        if (deadline) wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
        if (curl().curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr) != CURLM_OK) {
            exchange.own_failure = "the HTTP library could not wait for the answer";
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    // Unfinished, the connection is closed rather than kept for another request.
    curl().curl_multi_remove_handle(multi, handle);
    return result;
}

// One exchange with `url`; `location` gets where a redirect points.
std::expected<Response, Failure> send_once(Client::Shared& shared, const Request& request, CURLU* url,
                                           std::optional<std::chrono::milliseconds> timeout,
                                           std::string& location) {
    const ClientOptions& options = shared.options;
    std::unique_ptr<curl_slist, CurlListDeleter> headers;
    for (const auto& header : request.headers) {
        // Headers are checked before a handle is leased, so a bad one fails without touching the
        // pool. The name goes first because the next failure quotes it; the value is left out of
        // that text.
        if (!is_header_name(header.name))
            return std::unexpected(transport_failure("a request header has an invalid name"));
        if (!is_safe_header_value(header.value))
            return std::unexpected(
                transport_failure("the request header " + header.name + " holds a control character"));
        const std::string line = header.name + ": " + header.value;
        curl_slist* grown = curl().curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) return std::unexpected(transport_failure("out of memory"));
        // Appending to a list that is not empty returns the same head, so reset alone would free
        // the list it had just stored. If appending fails, the old list is still owned and is
        // freed on return.
        headers.release();
        headers.reset(grown);
    }
    // libcurl would otherwise wait for a "100 Continue" before sending a larger body, and give a body
    // without a type of the request's own a form's type.
    std::vector<const char*> suppressed{"Expect:"};
    if (std::ranges::none_of(request.headers, [](const Header& header) {
            return base::equals_ignoring_ascii_case(header.name, "Content-Type");
        }))
        suppressed.push_back("Content-Type:");
    for (const char* line : suppressed) {
        curl_slist* grown = curl().curl_slist_append(headers.get(), line);
        if (grown == nullptr) return std::unexpected(transport_failure("out of memory"));
        headers.release();
        headers.reset(grown);
    }

    auto multi = shared.lease();
    if (!multi) return std::unexpected(multi.error());
    const MultiLease lease{&shared, *multi};

    const std::unique_ptr<CURL, CurlEasyDeleter> handle(curl().curl_easy_init());
    if (!handle) return std::unexpected(transport_failure("the HTTP library could not start a request"));
    CURL* h = handle.get();
    Exchange exchange{&request, options.max_body_bytes, h, {}, false, false, std::nullopt, {}};

    curl().curl_easy_setopt(h, CURLOPT_CURLU, url);
    curl().curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (timeout) curl().curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout->count()));
    // Redirects are left to Client::send, so that checked_url sees each target before anything
    // connects to it.
    curl().curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl().curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.0/8,localhost,::1");
    curl().curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.ca_file) curl().curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str());
    if (shared.share != nullptr) curl().curl_easy_setopt(h, CURLOPT_SHARE, shared.share);
    if (!options.user_agent.empty())
        curl().curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl().curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl().curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl().curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl().curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl().curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    if (request.method == Method::Post || request.method == Method::Put) {
        curl().curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit size lets the body hold NUL bytes. libcurl does not copy data given by
        // CURLOPT_POSTFIELDS, so request.body must stay unchanged until drive returns.
        curl().curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl().curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    }
    // Replaces only the method word: a PUT is sent as a POST under another name, and a DELETE goes
    // without request.body, which is read for POST and PUT alone.
    if (request.method == Method::Put || request.method == Method::Delete)
        curl().curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(request.method));

    const CURLcode code = drive(shared, *multi, h, exchange);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && exchange.body_skipped)) {
        exchange.response.status = static_cast<int>(current_status(h));
        if (request.on_read && is_success(exchange.response.status) && !exchange.body_skipped)
            request.on_read(exchange.response, 0);
        // libcurl resolves a relative Location against the current address. The text belongs to
        // the easy handle, so it is copied before that handle is destroyed.
        char* redirect = nullptr;
        if (curl().curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
            location = redirect;
        return std::move(exchange.response);
    }
    // A reason recorded by a callback or by drive comes first, because libcurl's code would only
    // say that the transfer was broken off.
    std::string text = !exchange.own_failure.empty()            ? exchange.own_failure
                       : code == CURLE_PEER_FAILED_VERIFICATION ? certificate_text(h)
                                                                : library_text(code);
    // Closing ends the call as if no answer had come, whatever part of it had.
    if (exchange.head_complete && exchange.own_failure != closed_text())
        return std::unexpected(Failure{FailureStage::Body, std::move(text), exchange.response.status});
    return std::unexpected(transport_failure(std::move(text)));
}

}  // namespace

std::optional<std::string> parse_url(std::string_view text) {
    if (!curl_functions()) return std::nullopt;
    const UrlHandle url(curl().curl_url());
    // The view need not end in a NUL, which curl_url_set expects, so the text is copied first.
    const std::string owned(text);
    if (!url || curl().curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return std::nullopt;
    return url_part(url.get(), CURLUPART_URL);
}

bool names_loopback_host(std::string_view text) {
    if (!curl_functions()) return false;
    const UrlHandle url(curl().curl_url());
    const std::string owned(text);
    // Parsed with the same flags as in checked_url, so both read the same host from a URL. Unlike
    // parse_url, this does not encode unsafe characters.
    if (!url || curl().curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) return false;
    return is_loopback_host(url_part(url.get(), CURLUPART_HOST));
}

bool is_safe_header_value(std::string_view value) {
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and count as
    // control characters, and text in UTF-8 would be refused.
    return std::ranges::none_of(value, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

bool is_header_name(std::string_view name) {
    static constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";
    // The empty name needs its own test, as all_of holds for it. A colon is not in the set, so a
    // name cannot bring its own separator.
    return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
        return std::isalnum(c) || kTokenSymbols.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    const auto it = std::ranges::find_if(
        headers, [&](const Header& h) { return base::equals_ignoring_ascii_case(h.name, name); });
    if (it == headers.end()) return std::nullopt;
    // The view points into this Response and is valid only while the object lives and its headers
    // stay unchanged.
    return it->value;
}

base::Result<Client> Client::create(ClientOptions options) {
    if (!is_safe_header_value(options.user_agent))
        return std::unexpected(base::Error("the user agent holds a control character"));
    // Has to succeed before Shared is built, whose constructor already calls into the library.
    if (auto started = curl_functions(); !started) return std::unexpected(started.error());
    return Client(std::make_shared<Shared>(std::move(options)));
}

const ClientOptions& Client::options() const {
    return shared_->options;
}

void Client::close() const {
    shared_->close();
}

std::expected<Response, Failure> Client::send(const Request& request) const {
    const auto& options = shared_->options;
    const bool limited = options.timeout.has_value();
    // One deadline covers all hops: with 30 s allowed and 12 s spent on the first, the next gets
    // 18 s. Without a timeout this value is computed but never read.
    const auto deadline = Clock::now() + options.timeout.value_or(std::chrono::milliseconds(0));
    auto url = checked_url(request.url);
    if (!url) return std::unexpected(url.error());
    // A copy, because a redirect may change method and body while the caller's request is const.
    // Its url member keeps the first address; the one in use is the parsed `url`.
    Request hop = request;
    for (int redirects = 0;; ++redirects) {
        std::optional<std::chrono::milliseconds> left;
        if (limited) {
            left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Less than a millisecond truncates to 0 and counts as used up. It must not reach
            // libcurl, which takes a time-out of 0 as no limit.
            if (left->count() <= 0)
                return std::unexpected(transport_failure(library_text(CURLE_OPERATION_TIMEDOUT)));
        }
        std::string location;
        auto response = send_once(*shared_, hop, url->get(), left, location);
        if (!response || !is_redirect(response->status) || location.empty() || options.max_redirects == 0)
            return response;
        // With max_redirects at 2, the rounds numbered 0 and 1 follow their redirects and a third
        // one fails here, after three requests.
        if (redirects == options.max_redirects)
            return std::unexpected(transport_failure("the answer redirected more than " +
                                                     std::to_string(options.max_redirects) + " times"));
        // Replacing the parsed address frees the previous one, which is possible because send_once
        // has already destroyed the easy handle that borrowed it.
        url = checked_url(location);
        if (!url) return std::unexpected(url.error());
        // As browsers do: only 307 and 308 repeat a POST, the others fetch the new place.
        if (response->status != 307 && response->status != 308) {
            hop.method = Method::Get;
            hop.body.clear();
        }
    }
}

}  // namespace platform::http
