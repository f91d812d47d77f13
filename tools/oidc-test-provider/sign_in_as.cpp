// A browser for running the program by hand against provider.mjs: signs in as LOGIN at the authorize
// URL the program opens and follows on to its loopback callback.
// Usage: oidc_test_sign_in_as LOGIN URL (as BROWSER="oidc_test_sign_in_as person", the URL comes last).
#include <cstdio>
#include <exception>

#include "oidc_test_provider/browser.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOGIN URL\n", argv[0]);
        return 2;
    }
    try {
        const auto page = oidc_test_provider::Browser().sign_in(argv[2], argv[1]);
        std::printf("%ld\n", page.status);
        return page.status == 200 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
