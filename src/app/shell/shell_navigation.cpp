// Which page fills the centre, what the rail and column highlight, the
// narrow window's column overlay.
#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "app/shell/stage_mode.h"

#include <algorithm>

#include "platform/log.h"
#include "ui_kit/theme.h"

namespace app::shell {

void Shell::navigate(CenterView view) {
    if (center_ == view) return;
    platform::log::debug(kShellTarget, "navigate",
                         {{"from", center_view_name(center_)}, {"to", center_view_name(view)}});
    center_ = view;
    performance_view_->set_visible(view == CenterView::Performance);
    home_view_->set_visible(view == CenterView::Home);
    messages_view_->set_visible(view == CenterView::Messages);
    navigation_open_ = false;
    sync_selection();
    sync_stage_mode();
    notify();
}

std::optional<core_guilds::ChannelId> Shell::channel_to_show() const {
    if (!open_server_) return std::nullopt;
    const auto* server = guilds_->snapshot().server(*open_server_);
    if (server == nullptr) return std::nullopt;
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

void Shell::sync_selection() {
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
            if (const auto& room = guilds_->room()) rail = RailSelection::of_server(room->server);
            break;
        case CenterView::Performance:
        case CenterView::Settings:
            break;
    }
    rail_view_->set_selection(std::move(rail));
    column_view_->set_selection(open_server_,
                                center_ == CenterView::Messages ? channel_to_show() : std::nullopt);
}

void Shell::sync_stage_mode() {
    ui_kit::theme::set_stage_mode(wants_stage_mode(guilds_->joined_room(), center_));
}

void Shell::open_location(const core_guilds::ServerId& server,
                          std::optional<core_guilds::ChannelId> channel) {
    if (channel) remembered_channels_.insert_or_assign(server, std::move(*channel));
    open_server_ = server;
    close_navigation();
    navigate(CenterView::Messages);
    sync_selection();
    show_open_channel();
}

void Shell::show_open_channel() {
    const auto channel = channel_to_show();
    if (!open_server_ || !channel) return;
    messages_view_->open_channel(*open_server_, *channel);
    run_guild_action({GuildAction::MarkRead, *open_server_, {}, *channel, false});
}

void Shell::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    if (navigation_open_) {
        navigation_open_ = false;
        focus(FocusTarget::Root);
        notify();
    }
    messages_view_->set_narrow(narrow);
    home_view_->set_narrow(narrow);
    room_bar_view_->set_narrow(narrow);
    stage_view_->set_narrow(narrow);
    rail_view_->set_narrow(narrow);
    notify();
}

void Shell::on_window_width(double width) {
    set_narrow(width < kNarrowBelow);
}

void Shell::open_navigation() {
    if (!narrow_ || navigation_open_) return;
    navigation_open_ = true;
    focus(FocusTarget::Navigation);
    notify();
}

void Shell::close_navigation() {
    if (!navigation_open_) return;
    navigation_open_ = false;
    focus(FocusTarget::Root);
    notify();
}

}  // namespace app::shell
