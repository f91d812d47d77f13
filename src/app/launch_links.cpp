/*
 * Turns a launch link into the page it names, and a page back into its name.
 */
#include "app/launch_links.h"

namespace app {

std::optional<LinkPage> page_of_link(std::string_view link) {
    constexpr std::string_view kPrefix = "tavix://";
    if (!link.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = link.substr(kPrefix.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.empty() || rest == "home") return LinkPage::Home;
    if (rest == "messages") return LinkPage::Messages;
    if (rest == "performance") return LinkPage::Performance;
    if (rest == "settings") return LinkPage::Settings;
    return std::nullopt;
}

std::string_view link_page_name(LinkPage page) {
    switch (page) {
        case LinkPage::Home:
            return "home";
        case LinkPage::Messages:
            return "messages";
        case LinkPage::Performance:
            return "performance";
        case LinkPage::Settings:
            return "settings";
    }
    // Reached only by a value outside the enum, as the switch covers every page.
    return "home";
}

}  // namespace app
