#pragma once

#include <functional>
#include <map>
#include <optional>

#include "app/shell/center_view.h"
#include "core_guilds/guilds.h"
#include "core_guilds/ids.h"
#include "feature_guilds/rail_selection.h"

namespace app::shell {

// The window narrower than this (logical pixels) lays the column over the centre on request.
inline constexpr double kNarrowBelow = 900.0;

// What the rail and the column highlight.
struct Selection {
    feature_guilds::RailSelection rail;
    std::optional<core_guilds::ServerId> server;
    std::optional<core_guilds::ChannelId> channel;

    bool operator==(const Selection&) const = default;
};

// Where navigation's choices show; the Shell's views in the program.
struct NavigationOutputs {
    // The centre shows another page.
    std::function<void(CenterView)> show_center;
    std::function<void(const Selection&)> show_selection;
    std::function<void(bool)> show_narrow;
    // The open server's channel goes to the centre (the Shell also marks it read).
    std::function<void(const core_guilds::ServerId&, const core_guilds::ChannelId&)> open_channel;
    // The centre, the narrow flag or the overlay changed.
    std::function<void()> changed;
    // The element of `focus_target()` should take the keyboard focus.
    std::function<void()> focus_requested;
};

// Which page fills the centre, which server is open and which channel each server last showed, what the
// rail and column highlight, the narrow window's column overlay, and where the keyboard focus goes.
class Navigation {
public:
    // `guilds` is the guild model's record, read on every call; it outlives the navigation.
    Navigation(const core_guilds::GuildsState& guilds, NavigationOutputs outputs);

    // Shows `view` in the centre and closes the overlay; the page already shown changes nothing.
    void navigate(CenterView view);
    // Opens the server on its messages, remembering `channel` as the one it shows.
    void open_location(const core_guilds::ServerId& server, std::optional<core_guilds::ChannelId> channel);
    // The first server of the snapshot, unless one is open already.
    void open_first_server();
    // Forgets the open server and every remembered channel.
    void forget_servers();
    void show_open_channel();
    // The open server's remembered channel while the snapshot still lists it, else its first one.
    [[nodiscard]] std::optional<core_guilds::ChannelId> channel_to_show() const;
    // The channel the centre shows: only on the messages page.
    [[nodiscard]] std::optional<core_guilds::ChannelKey> shown_channel() const;
    void sync_selection();

    // Leaving the narrow layout closes the overlay.
    void set_narrow(bool narrow);
    void on_window_width(double width);
    // Only a narrow window opens the overlay.
    void open_navigation();
    void close_navigation();
    void focus(FocusTarget target);

    [[nodiscard]] CenterView center() const { return center_; }
    [[nodiscard]] const std::optional<core_guilds::ServerId>& open_server() const { return open_server_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] bool navigation_open() const { return navigation_open_; }
    [[nodiscard]] FocusTarget focus_target() const { return focus_target_; }

private:
    const core_guilds::GuildsState& guilds_;
    NavigationOutputs outputs_;

    CenterView center_ = CenterView::Messages;
    std::optional<core_guilds::ServerId> open_server_;
    std::map<core_guilds::ServerId, core_guilds::ChannelId> remembered_channels_;
    bool narrow_ = false;
    bool navigation_open_ = false;
    FocusTarget focus_target_ = FocusTarget::Root;
};

}  // namespace app::shell
