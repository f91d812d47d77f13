/*
 * Opens libcurl at run time, fills a table with its function pointers and hands out one started
 * table for the whole process. The path runs from load_curl, which looks the names up, through
 * start, which sets OpenSSL's exit behaviour and then calls curl_global_init, to curl_functions,
 * which keeps both results in function-local statics. A failure in loading or starting travels on
 * as the error of the Result.
 */
#include "platform/http/curl_functions.h"

#include <openssl/crypto.h>

#include "platform/shared_library.h"

namespace platform::http {
namespace {

constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// A request may still run on a thread nobody joins (a crash upload) while the process exits: OpenSSL,
// when it is libcurl's TLS library, must not tear its state down under it. Told before libcurl starts it.
void keep_tls_state_at_exit() {
    auto crypto = SharedLibrary::open(kCryptoLibrary);
    if (!crypto) return;  // libcurl then uses another TLS library
    decltype(&::OPENSSL_init_crypto) init = nullptr;
    crypto->find(init, "OPENSSL_init_crypto");
    if (init != nullptr) init(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

base::Result<const CurlFunctions*> start(const base::Result<CurlFunctions>& loaded) {
    if (!loaded) return std::unexpected(loaded.error());
    // Has to come before curl_global_init, which may initialise OpenSSL itself; by then the choice
    // about the exit handler would already have been made.
    keep_tls_state_at_exit();
    if (loaded->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::unexpected(base::Error("the HTTP library could not start"));
    // Points into the Result that was passed in, which curl_functions keeps as a static. A
    // temporary passed here would leave the caller with a dangling pointer.
    return &*loaded;
}

}  // namespace

base::Result<CurlFunctions> load_curl(const char* file_name) {
    auto library = SharedLibrary::open(file_name);
    if (!library) return std::unexpected(library.error());
    CurlFunctions curl;
    library->find(curl.curl_global_init, "curl_global_init");
    library->find(curl.curl_easy_init, "curl_easy_init");
    library->find(curl.curl_easy_cleanup, "curl_easy_cleanup");
    library->find(curl.curl_easy_setopt, "curl_easy_setopt");
    library->find(curl.curl_easy_getinfo, "curl_easy_getinfo");
    library->find(curl.curl_easy_strerror, "curl_easy_strerror");
    library->find(curl.curl_free, "curl_free");
    library->find(curl.curl_multi_init, "curl_multi_init");
    library->find(curl.curl_multi_cleanup, "curl_multi_cleanup");
    library->find(curl.curl_multi_add_handle, "curl_multi_add_handle");
    library->find(curl.curl_multi_remove_handle, "curl_multi_remove_handle");
    library->find(curl.curl_multi_perform, "curl_multi_perform");
    library->find(curl.curl_multi_poll, "curl_multi_poll");
    library->find(curl.curl_multi_info_read, "curl_multi_info_read");
    library->find(curl.curl_multi_strerror, "curl_multi_strerror");
    library->find(curl.curl_multi_wakeup, "curl_multi_wakeup");
    library->find(curl.curl_share_init, "curl_share_init");
    library->find(curl.curl_share_cleanup, "curl_share_cleanup");
    library->find(curl.curl_share_setopt, "curl_share_setopt");
    library->find(curl.curl_slist_append, "curl_slist_append");
    library->find(curl.curl_slist_free_all, "curl_slist_free_all");
    library->find(curl.curl_url, "curl_url");
    library->find(curl.curl_url_cleanup, "curl_url_cleanup");
    library->find(curl.curl_url_get, "curl_url_get");
    library->find(curl.curl_url_set, "curl_url_set");
    // The lookups above are checked together here. A member added to CurlFunctions needs its own
    // find line, or it stays null without an error.
    if (auto found = library->found_all(); !found) return std::unexpected(found.error());
    return curl;
}

base::Result<const CurlFunctions*> curl_functions() {
    // Both statics are initialised once, in this order, even when several threads arrive together.
    // A failure is kept as well: later calls return the same error and do not try again.
    static const base::Result<CurlFunctions> loaded = load_curl(kCurlLibrary);
    static const base::Result<const CurlFunctions*> started = start(loaded);
    return started;
}

}  // namespace platform::http
