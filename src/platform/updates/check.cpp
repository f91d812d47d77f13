/*
 * Asks the update endpoint whether a newer release exists and, if so, packs what is needed to
 * fetch and install it. A check validates its inputs, fills the endpoint's placeholders, sends the
 * request, then compares versions and picks the package for this platform.
 * ConfiguredReleaseChecker runs the same check with HTTP clients it makes on first use and keeps,
 * guarded by a mutex together with the closed flag.
 */
#include "platform/updates/check.h"

#include <cstdio>

#include "platform/http/client.h"
#include "platform/updates/download.h"
#include "platform/updates/install.h"
#include "platform/updates/release_document.h"
#include "platform/updates/update_release.h"

namespace platform::updates {
namespace {

constexpr std::string_view kCheckContext = "checking for updates";

// Puts the common context around a cause, for failures that come after the inputs were accepted.
base::Error checking(base::Error cause) {
    return base::Error(std::string(kCheckContext), std::move(cause));
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contained the placeholder
    // would not be expanded again without end. `from` must not be empty.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "+" and every byte that is no visible ASCII as "%XX" with upper-case digits.
std::string encode_version(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; without this cast a byte from 0x80 up would be negative and
        // pass as below 0x20, then print as more than two digits.
        const auto byte = static_cast<unsigned char>(c);
        // For example, "1.2.0+b7" becomes "1.2.0%2Bb7", since many servers read a bare plus in a
        // query as a space. A percent sign is left as it is.
        if (c == '+' || byte <= 0x20 || byte >= 0x7F) {
            // Room for the percent sign, two digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

base::Result<std::string> release_check_url(std::string_view endpoint, const SemVer& current) {
    auto url = http::parse_url(endpoint);
    if (!url) return std::unexpected(base::Error("the update endpoint is not a URL"));
    const std::string version = encode_version(current.text());
    // The parser may have encoded the placeholders' braces; both spellings are filled in.
    replace_all(*url, "%7B%7Bcurrent_version%7D%7D", version);
    replace_all(*url, "%7B%7Btarget%7D%7D", kTarget);
    replace_all(*url, "%7B%7Barch%7D%7D", kArch);
    replace_all(*url, "{{current_version}}", version);
    replace_all(*url, "{{target}}", kTarget);
    replace_all(*url, "{{arch}}", kArch);
    // Parsed again because the inserted values may have changed what the address means or made it
    // invalid.
    auto filled = http::parse_url(*url);
    if (!filled) return std::unexpected(checking(base::Error("the release-check address is not a URL")));
    return std::move(*filled);
}

// Two clients with the same timeout and certificate file: the one for checks caps the body at the
// document limit, the other takes its limits from download_client_options.
base::Result<ReleaseClients> release_clients(const CheckOptions& options) {
    auto check = http::Client::create(
        {.timeout = options.timeout, .max_body_bytes = kMaxDocumentBytes, .ca_file = options.ca_file});
    if (!check) return std::unexpected(check.error());
    auto download = http::Client::create(
        download_client_options({.timeout = options.timeout, .ca_file = options.ca_file}));
    if (!download) return std::unexpected(download.error());
    return ReleaseClients{std::move(*check), std::move(*download)};
}

// Yields an error, a null pointer when there is nothing newer, or the release; callers must test
// the pointer even on success. Bad inputs are refused before any client is made or request sent.
base::Result<std::shared_ptr<Release>> check(const UpdaterConfig& config, std::string_view version,
                                             std::string_view install_id, const CheckOptions& options,
                                             const ReleaseClients* clients) {
    if (!http::parse_url(config.endpoint))
        return std::unexpected(base::Error("the update endpoint is not a URL"));
    const auto current = parse_semver(version);
    if (!current) return std::unexpected(base::Error("the app version is not semver"));
    if (!http::is_safe_header_value(install_id))
        return std::unexpected(base::Error("the install id is not a valid header value"));
    auto url = release_check_url(config.endpoint, *current);
    if (!url) return std::unexpected(url.error());
    // Keeps clients made here alive until the function returns, as `clients` then points into it.
    // A caller that passes its own leaves this empty.
    std::optional<ReleaseClients> own;
    if (!clients) {
        auto made = release_clients(options);
        if (!made) return std::unexpected(checking(made.error()));
        clients = &own.emplace(std::move(*made));
    }
    RequestSettings settings{{{std::string(kInstallIdHeader), std::string(install_id)}},
                             options.timeout,
                             config.public_key,
                             options.ca_file,
                             clients->download};
    http::Request request{http::Method::Get, std::move(*url), settings.extra_headers};
    // Added to the request's own copy of the headers, so the settings handed to the release carry
    // the install id but not this Accept.
    request.headers.push_back({"Accept", "application/json"});
    const auto response = clients->check.send(request);
    if (!response) return std::unexpected(checking(base::Error(response.error().text)));
    if (response->status < 200 || response->status > 299)
        return std::unexpected(checking(base::Error("Could not fetch a valid release JSON from the remote")));
    // No content is a success that means no update; it must be handled before the empty body would
    // be parsed as a document.
    if (response->status == 204) return nullptr;

    auto document = read_release_document(response->body);
    if (!document) return std::unexpected(checking(document.error()));
    // An equal or older version is no update: with 1.4.0 running, 1.4.0 and 1.3.9 give null and
    // 1.4.1 goes on.
    if (!(document->version > *current)) return nullptr;
    auto package = pick_package(*document, kPlatformKey);
    if (!package) return std::unexpected(checking(package.error()));
    const InstallMode mode = install_mode_of(options.executable ? options.executable : running_executable());
    ReleaseInfo info{document->version.text(), std::move(document->notes), document->pub_date,
                     std::move(*package)};
    return std::make_shared<UpdateRelease>(std::move(info), std::move(settings), mode,
                                           options.installer_folder.value_or(temporary_folder()));
}

base::Result<ReleaseClients> ConfiguredReleaseChecker::clients() {
    const std::lock_guard lock(mutex_);
    if (!clients_) {
        auto made = release_clients(options_);
        // A failure leaves clients_ empty, so the next check tries again.
        if (!made) return std::unexpected(made.error());
        clients_ = std::move(*made);
        // close() may have come before any client existed; clients made after it are closed right
        // away, so the order of the two calls does not matter.
        if (closed_) {
            clients_->check.close();
            clients_->download.close();
        }
    }
    // Returned by value, so the caller uses its copy after the lock is released.
    return *clients_;
}

base::Result<std::shared_ptr<Release>> ConfiguredReleaseChecker::check(std::string_view version,
                                                                       std::string_view install_id) {
    // The lock is held only inside this call and not during the request, so close() need not wait
    // for a running check.
    const auto made = clients();
    if (!made) return std::unexpected(checking(made.error()));
    return updates::check(config_, version, install_id, options_, &*made);
}

void ConfiguredReleaseChecker::close() {
    const std::lock_guard lock(mutex_);
    // Set even when there are no clients yet, for clients() to act on later.
    closed_ = true;
    if (!clients_) return;
    clients_->check.close();
    clients_->download.close();
}

}  // namespace platform::updates
