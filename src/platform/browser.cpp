#include "platform/browser.h"

#include "platform/child_process.h"

namespace platform {

base::Result<void> open_in_browser(const std::string& url) {
    // A session of its own, as the browser it starts may outlive this program.
    auto child = start_child("xdg-open", {url}, {.search_path = true, .own_session = true});
    if (!child) return std::unexpected(base::Error("starting xdg-open", child.error()));
    reap_when_it_ends(*child);
    return {};
}

}  // namespace platform
