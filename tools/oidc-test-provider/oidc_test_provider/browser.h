#pragma once

#include <string>

typedef void CURL;

namespace oidc_test_provider {

// A scripted browser for the provider's development sign-in pages: one cookie jar, redirects
// followed, forms posted as a person would.
class Browser {
public:
    Browser();
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    struct Page {
        long status = 0;
        std::string url;  // where the redirects ended
        std::string body;
    };

    // Opens `authorize_url`, signs in as `login`, consents when asked, and follows on to wherever the
    // provider sends the browser back (the program's loopback callback); gives that last page.
    Page sign_in(const std::string& authorize_url, const std::string& login = "person");
    // Opens `authorize_url` and presses the login page's cancel link.
    Page abort(const std::string& authorize_url);

private:
    Page get(const std::string& url);
    Page post(const std::string& url, const std::string& form);
    Page perform(const std::string& url);

    CURL* handle_ = nullptr;
};

}  // namespace oidc_test_provider
