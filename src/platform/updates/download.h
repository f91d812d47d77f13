#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/http/client.h"
#include "platform/updates/release.h"

namespace platform::updates {

// What the check hands on to the download of its release.
struct RequestSettings {
    std::vector<http::Header> extra_headers;  // the install id
    std::chrono::milliseconds timeout{30000};
    std::string public_key;                        // base64 of the .pub file
    std::optional<std::filesystem::path> ca_file;  // tests' own authority
    // What the download sends with, its checker's so that closing the checker ends it; a client of its
    // own when unset.
    std::optional<http::Client> client;
};

// The options of a client that downloads packages with these settings.
http::ClientOptions download_client_options(const RequestSettings& settings);

// The largest package a download takes in.
inline constexpr std::size_t kMaxPackageBytes = std::size_t{1} << 30;

// A Content-Length that can drive a percentage: visible ASCII and tabs only, a decimal number of 64
// bits, a leading "+" allowed.
std::optional<std::uint64_t> usable_content_length(std::optional<std::string_view> header);

// Turns the bytes of each read into the percentage reported after it.
class ProgressCounter {
public:
    explicit ProgressCounter(std::optional<std::uint64_t> length) : length_(length) {}
    // min(total × 100 ÷ length, 100) rounded down; nothing without a length above 0.
    std::optional<int> add(std::size_t bytes);

private:
    std::optional<std::uint64_t> length_;
    std::uint64_t total_ = 0;
};

// Fetches the package at `url` (redirects followed), then checks it against the base64 signature
// file with the base64 public key. Failures are "downloading the update: …", in phase Signature when
// the key or signature cannot be read or do not match, else Download.
std::expected<std::string, DownloadFailure> download_package(const std::string& url,
                                                             std::string_view signature,
                                                             const RequestSettings& settings,
                                                             const DownloadProgress& progress);

// The signature step alone: base64 key and signature, their UTF-8 text, their minisign form, the match.
base::Result<void> verify_package(std::string_view package, std::string_view signature,
                                  std::string_view public_key);

}  // namespace platform::updates
