#pragma once

#include <optional>
#include <string_view>

namespace app {

// The pages a link can open.
enum class LinkPage { Home, Messages, Performance, Settings };

// The page a launch link names: "tavix://" (compared byte for byte), then the
// text up to the first "/", "?" or "#": "" and "home", "messages",
// "performance", "settings". Anything else opens nothing.
std::optional<LinkPage> page_of_link(std::string_view link);

std::string_view link_page_name(LinkPage page);

}  // namespace app
