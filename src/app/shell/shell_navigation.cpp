// What navigation's choices do to the Shell's views: the pages shown, the
// rail and column highlight, the narrow layout, the open channel.
#include "app/shell/shell.h"
#include "app/shell/stage_mode.h"

#include "ui_kit/key_return.h"
#include "ui_kit/theme.h"

namespace app::shell {

NavigationOutputs Shell::navigation_outputs() {
    return {
        .show_center =
            [this](CenterView view) {
                performance_view_->set_visible(view == CenterView::Performance);
                home_view_->set_visible(view == CenterView::Home);
                messages_view_->set_visible(view == CenterView::Messages);
                sync_stage_mode();
                moved_keys();
            },
        .show_selection =
            [this](const Selection& selection) {
                rail_view_->set_selection(selection.rail);
                column_view_->set_selection(selection.server, selection.channel);
            },
        .show_narrow =
            [this](bool narrow) {
                messages_view_->set_narrow(narrow);
                home_view_->set_narrow(narrow);
                room_bar_view_->set_narrow(narrow);
                stage_view_->set_narrow(narrow);
                rail_view_->set_narrow(narrow);
            },
        .open_channel =
            [this](const core_guilds::ServerId& server, const core_guilds::ChannelId& channel) {
                messages_view_->open_channel(server, channel);
                moved_keys();
                run_guild_action({GuildAction::MarkRead, server, {}, channel, false});
            },
        .changed = [this] { notify(); },
        .focus_requested = [this] { emit focusRequested(); },
    };
}

// Keys a dialog or an overlay gives back from now on land on the new place, not on what held them before.
void Shell::moved_keys() {
    if (window_) ui_kit::KeyReturn::of(*window_).moved();
}

void Shell::sync_stage_mode() {
    ui_kit::theme::set_stage_mode(wants_stage_mode(guilds_->joined_room(), center()));
}

}  // namespace app::shell
