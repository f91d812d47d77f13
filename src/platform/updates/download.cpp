/*
 * Fetches an update package over HTTP and hands its bytes back only once their signature has been
 * verified. download_package sends the request, feeds each read through a ProgressCounter to the
 * caller's callback, checks the status and then calls verify_package. The whole body is held in
 * memory, since verification needs all of it. Each failure carries the phase it happened in, so a
 * bad signature can be told from a failed transfer.
 */
#include "platform/updates/download.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/ascii.h"
#include "base/utf8.h"
#include "platform/http/reason_phrase.h"
#include "platform/updates/minisign.h"

namespace platform::updates {
namespace {

constexpr std::string_view kDownloadContext = "downloading the update";
// Any fixed product token serves; the release server may count by it.
constexpr std::string_view kUserAgent = "tavix-updater";

DownloadFailure failure(UpdatePhase phase, base::Error cause) {
    return DownloadFailure{phase, base::Error(std::string(kDownloadContext), std::move(cause))};
}

base::Result<std::string> decode_text(std::string_view base64, std::string_view what) {
    auto bytes = decode_base64(base64);
    if (!bytes)
        return std::unexpected(base::Error("the " + std::string(what) + " is not base64", bytes.error()));
    if (!base::is_valid_utf8(*bytes))
        return std::unexpected(base::Error("the " + std::string(what) + " is not UTF-8 text"));
    return std::move(*bytes);
}

bool has_header(const std::vector<http::Header>& headers, std::string_view name) {
    return std::ranges::any_of(
        headers, [&](const http::Header& h) { return base::equals_ignoring_ascii_case(h.name, name); });
}

}  // namespace

std::optional<std::uint64_t> usable_content_length(std::optional<std::string_view> header) {
    if (!header) return std::nullopt;
    std::string_view text = *header;
    if (!std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); }))
        return std::nullopt;
    // One sign is removed here and from_chars accepts none for an unsigned number, so "+42" gives
    // 42 while "++42" and "-42" give nothing.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The end check refuses trailing text such as "42 " or "42, 42"; a number too large for 64
    // bits sets the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return length;
}

std::optional<int> ProgressCounter::add(std::size_t bytes) {
    total_ += bytes;
    if (!length_ || *length_ == 0) return std::nullopt;
    // Also covers more bytes than announced. With a length of 200, reads of 50, 100 and 80 bytes
    // report 25, 75 and 100.
    if (total_ >= *length_) return 100;
    // Below the length, so the product overflows only for lengths past 2^57; divide first there.
    if (total_ <= UINT64_MAX / 100) return static_cast<int>(total_ * 100 / *length_);
    // total_ is above UINT64_MAX / 100 here and the length is larger still, so the inner division
    // cannot give zero.
    return static_cast<int>(total_ / (*length_ / 100));
}

base::Result<void> verify_package(std::string_view package, std::string_view signature,
                                  std::string_view public_key) {
    // The key is base64 twice over: this layer wraps the whole file, and read_minisign_key decodes
    // the key line inside it. The signature is nested the same way.
    const auto key_text = decode_text(public_key, "public key");
    if (!key_text) return std::unexpected(key_text.error());
    const auto key = read_minisign_key(*key_text);
    if (!key) return std::unexpected(key.error());
    const auto signature_text = decode_text(signature, "signature");
    if (!signature_text) return std::unexpected(signature_text.error());
    const auto parsed = read_minisign_signature(*signature_text);
    if (!parsed) return std::unexpected(parsed.error());
    return verify_minisign(*key, *parsed, package);
}

http::ClientOptions download_client_options(const RequestSettings& settings) {
    return {.user_agent = has_header(settings.extra_headers, "User-Agent") ? "" : std::string(kUserAgent),
            .timeout = settings.timeout,
            .max_body_bytes = kMaxPackageBytes,
            .max_redirects = 10,
            .ca_file = settings.ca_file};
}

std::expected<std::string, DownloadFailure> download_package(const std::string& url,
                                                             std::string_view signature,
                                                             const RequestSettings& settings,
                                                             const DownloadProgress& progress) {
    std::vector<http::Header> headers = settings.extra_headers;
    if (!has_header(headers, "Accept")) headers.push_back({"Accept", "application/octet-stream"});
    // A given client keeps the options it was made with; the timeout and ca_file of the settings
    // count only for a client made here.
    auto client = settings.client ? base::Result<http::Client>(*settings.client)
                                  : http::Client::create(download_client_options(settings));
    if (!client) return std::unexpected(failure(UpdatePhase::Download, client.error()));

    std::optional<ProgressCounter> counter;
    http::Request request{http::Method::Get, url, std::move(headers)};
    request.on_read = [&](const http::Response& so_far, std::size_t bytes) {
        // The length is known only once the response headers are in, so the counter is made at the
        // first read and kept for the later ones.
        if (!counter) counter.emplace(usable_content_length(so_far.header("Content-Length")));
        const auto percent = counter->add(bytes);
        if (progress) progress(percent);
    };
    auto response = client->send(request);
    if (!response) return std::unexpected(failure(UpdatePhase::Download, base::Error(response.error().text)));
    // Must come before verification, or the body of an error response would be reported as a bad
    // signature.
    if (response->status < 200 || response->status > 299) {
        const auto phrase = http::reason_phrase(response->status);
        return std::unexpected(
            failure(UpdatePhase::Download,
                    base::Error("`Download request failed with status: " + std::to_string(response->status) +
                                (phrase ? " " + std::string(*phrase) : std::string()) + "`")));
    }
    if (auto verified = verify_package(response->body, signature, settings.public_key); !verified)
        return std::unexpected(failure(UpdatePhase::Signature, verified.error()));
    return std::move(response->body);
}

}  // namespace platform::updates
