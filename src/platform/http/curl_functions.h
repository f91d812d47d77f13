#pragma once

// Without the type-checking macros, so the members below may carry the functions' own names.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "base/error.h"

namespace platform::http {

inline constexpr const char* kCurlLibrary = "libcurl.so.4";

// libcurl's functions, looked up when the first client is made (or a URL first read) rather than
// linked: libcurl and its TLS, name and compression libraries are then not mapped at every start.
struct CurlFunctions {
    decltype(&::curl_global_init) curl_global_init = nullptr;
    decltype(&::curl_easy_init) curl_easy_init = nullptr;
    decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
    decltype(&::curl_free) curl_free = nullptr;
    decltype(&::curl_multi_init) curl_multi_init = nullptr;
    decltype(&::curl_multi_cleanup) curl_multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) curl_multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) curl_multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) curl_multi_perform = nullptr;
    decltype(&::curl_multi_poll) curl_multi_poll = nullptr;
    decltype(&::curl_multi_info_read) curl_multi_info_read = nullptr;
    decltype(&::curl_multi_strerror) curl_multi_strerror = nullptr;
    decltype(&::curl_multi_wakeup) curl_multi_wakeup = nullptr;
    decltype(&::curl_share_init) curl_share_init = nullptr;
    decltype(&::curl_share_cleanup) curl_share_cleanup = nullptr;
    decltype(&::curl_share_setopt) curl_share_setopt = nullptr;
    decltype(&::curl_slist_append) curl_slist_append = nullptr;
    decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
    decltype(&::curl_url) curl_url = nullptr;
    decltype(&::curl_url_cleanup) curl_url_cleanup = nullptr;
    decltype(&::curl_url_get) curl_url_get = nullptr;
    decltype(&::curl_url_set) curl_url_set = nullptr;
};

// The library of that file name with every function found; nothing is started.
base::Result<CurlFunctions> load_curl(const char* file_name);

// kCurlLibrary, loaded and started once for the process: fails with why it could not be loaded, or
// "the HTTP library could not start".
base::Result<const CurlFunctions*> curl_functions();

}  // namespace platform::http
