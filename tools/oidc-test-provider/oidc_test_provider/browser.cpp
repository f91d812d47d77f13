/*
 * Walks the provider's sign-in pages over a single curl handle: get and post choose the request
 * method, and perform runs the transfer and gives back the page the redirects ended on. sign_in
 * and abort pick the next form or link out of that page's HTML and follow it. Cookies and options
 * stay on the handle between requests, so the steps of a sign-in share one session and must run in
 * order.
 */
#include "oidc_test_provider/browser.h"

#include <curl/curl.h>

#include <regex>
#include <stdexcept>

namespace oidc_test_provider {
namespace {

// curl may call this several times for one body, so it appends; returning any other count than the
// bytes given would make curl fail the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string first_match(const std::string& body, const std::regex& pattern, const char* what) {
    std::smatch match;
    if (!std::regex_search(body, match, pattern))
        throw std::runtime_error(std::string("no ") + what + " on the page");
    return match[1].str();
}

bool is_interaction(const Browser::Page& page) {
    return page.url.find("/interaction/") != std::string::npos;
}

}  // namespace

Browser::Browser() : handle_(curl_easy_init()) {
    if (handle_ == nullptr) throw std::runtime_error("no curl handle");
    curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");  // an in-memory jar for this browser's life
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(handle_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, collect);
}

Browser::~Browser() {
    curl_easy_cleanup(handle_);
}

Browser::Page Browser::perform(const std::string& url) {
    Page page;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    // The handle keeps this pointer after the return, so each transfer has to set its own body
    // first.
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &page.body);
    const CURLcode code = curl_easy_perform(handle_);
    if (code != CURLE_OK) throw std::runtime_error(std::string("browser: ") + curl_easy_strerror(code));
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &page.status);
    char* effective = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
    // The URL's memory belongs to the handle, so it is copied into the page.
    page.url = effective != nullptr ? effective : "";
    return page;
}

Browser::Page Browser::get(const std::string& url) {
    // Turns the handle back to GET after an earlier post.
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    return perform(url);
}

// `form` is sent as given, so its values must already be URL-encoded.
Browser::Page Browser::post(const std::string& url, const std::string& form) {
    curl_easy_setopt(handle_, CURLOPT_COPYPOSTFIELDS, form.c_str());
    return perform(url);
}

Browser::Page Browser::sign_in(const std::string& authorize_url, const std::string& login) {
    static const std::regex kAction(R"re(<form[^>]*action="([^"]+)")re");
    static const std::regex kPrompt(R"re(name="prompt" value="([a-z]+)")re");
    Page page = get(authorize_url);
    // The provider asks for a login, then for consent; each answer sends the browser on.
    for (int step = 0; step < 4 && is_interaction(page); ++step) {
        const std::string action = first_match(page.body, kAction, "form");
        const std::string prompt = first_match(page.body, kPrompt, "prompt");
        page = prompt == "login" ? post(action, "prompt=login&login=" + login + "&password=any")
                                 : post(action, "prompt=" + prompt);
    }
    return page;
}

Browser::Page Browser::abort(const std::string& authorize_url) {
    static const std::regex kCancel(R"re(<a href="([^"]+/abort)")re");
    const Page login = get(authorize_url);
    std::string link = first_match(login.body, kCancel, "cancel link");
    if (link.starts_with("/"))
        link = login.url.substr(0, login.url.find('/', login.url.find("//") + 2)) + link;
    return get(link);
}

}  // namespace oidc_test_provider
