/*
 * Keeps which page, server and channel are shown and reports each change through the outputs. The
 * open server and the channel remembered for it outlast a visit to another page, and
 * channel_to_show() checks them against the current snapshot at each call. Selection, channel
 * opening and focus are separate outputs, so a method that changes the state calls those it needs.
 */
#include "app/shell/navigation.h"
#include "app/shell/log_targets.h"

#include <algorithm>

#include "platform/log.h"

namespace app::shell {

Navigation::Navigation(const core_guilds::GuildsState& guilds, NavigationOutputs outputs)
    : guilds_(guilds), outputs_(std::move(outputs)) {}

void Navigation::navigate(CenterView view) {
    if (center_ == view) return;
    platform::log::debug(kShellTarget, "navigate",
                         {{"from", center_view_name(center_)}, {"to", center_view_name(view)}});
    center_ = view;
    outputs_.show_center(view);
    // Cleared directly rather than through close_navigation(), so focus is not sent to the root
    // and changed() runs once for both changes.
    navigation_open_ = false;
    sync_selection();
    outputs_.changed();
}

std::optional<core_guilds::ChannelId> Navigation::channel_to_show() const {
    if (!open_server_) return std::nullopt;
    const auto* server = guilds_.snapshot.server(*open_server_);
    if (server == nullptr) return std::nullopt;
    // A remembered channel counts only while the server still lists it; otherwise the first
    // channel is used, and a server without channels gives none.
    if (const auto remembered = remembered_channels_.find(*open_server_);
        remembered != remembered_channels_.end()) {
        if (std::ranges::find(server->channels, remembered->second, &core_guilds::Channel::id) !=
            server->channels.end()) {
            return remembered->second;
        }
    }
    if (server->channels.empty()) return std::nullopt;
    return server->channels.front().id;
}

std::optional<core_guilds::ChannelKey> Navigation::shown_channel() const {
    if (center_ != CenterView::Messages || !open_server_) return std::nullopt;
    const auto channel = channel_to_show();
    if (!channel) return std::nullopt;
    return core_guilds::ChannelKey{*open_server_, *channel};
}

void Navigation::sync_selection() {
    using feature_guilds::RailSelection;
    RailSelection rail = RailSelection::none();
    switch (center_) {
        case CenterView::Home:
            rail = RailSelection::home();
            break;
        case CenterView::Messages:
            if (open_server_) rail = RailSelection::of_server(*open_server_);
            break;
        case CenterView::Room:
            // Without a room the rail selection stays none.
            if (guilds_.room) rail = RailSelection::of_server(guilds_.room->server);
            break;
        case CenterView::Performance:
        case CenterView::Settings:
            break;
    }
    outputs_.show_selection(
        {std::move(rail), open_server_, center_ == CenterView::Messages ? channel_to_show() : std::nullopt});
}

void Navigation::open_location(const core_guilds::ServerId& server,
                               std::optional<core_guilds::ChannelId> channel) {
    if (channel) remembered_channels_.insert_or_assign(server, std::move(*channel));
    open_server_ = server;
    close_navigation();
    navigate(CenterView::Messages);
    // navigate() returns early when Messages is already the page, so a change of server or channel
    // there reaches the selection only through this call.
    sync_selection();
    show_open_channel();
}

void Navigation::open_first_server() {
    const auto& servers = guilds_.snapshot.servers;
    // Does nothing once a server is open, so a repeated call keeps the person's choice.
    if (open_server_ || servers.empty()) return;
    open_server_ = servers.front().id;
    sync_selection();
    show_open_channel();
}

// Calls no output: the selection shown stays as it was until the next sync_selection().
void Navigation::forget_servers() {
    open_server_.reset();
    remembered_channels_.clear();
}

// Does not look at the page, unlike shown_channel(): open_first_server() can open a channel while
// Home is in the centre.
void Navigation::show_open_channel() {
    const auto channel = channel_to_show();
    if (!open_server_ || !channel) return;
    outputs_.open_channel(*open_server_, *channel);
}

void Navigation::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    close_navigation();
    outputs_.show_narrow(narrow);
    outputs_.changed();
}

void Navigation::on_window_width(double width) {
    // A width of exactly kNarrowBelow counts as wide.
    set_narrow(width < kNarrowBelow);
}

void Navigation::open_navigation() {
    if (!narrow_ || navigation_open_) return;
    navigation_open_ = true;
    focus(FocusTarget::Navigation);
    outputs_.changed();
}

void Navigation::close_navigation() {
    if (!navigation_open_) return;
    navigation_open_ = false;
    focus(FocusTarget::Root);
    outputs_.changed();
}

void Navigation::focus(FocusTarget target) {
    focus_target_ = target;
    outputs_.focus_requested();
}

}  // namespace app::shell
