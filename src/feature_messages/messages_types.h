#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core_guilds/ids.h"
#include "feature_messages/calendar_day.h"
#include "framework/executor.h"
#include "framework/timers.h"

namespace feature_messages {

// What the messages page asks of the Shell.
enum class MessagesEvent : std::uint8_t {
    OpenNavigation = 0,
    OpenPalette = 1,
    SendFailed = 2,
    Search = OpenPalette
};

// The kinds of side panel, as QML tells them apart by name (the QML module exports them as `SidePanel`).
namespace side_panel {
Q_NAMESPACE
enum class Kind { None = 0, Thread = 1, Members = 2 };
Q_ENUM_NS(Kind)
}  // namespace side_panel

// The side panel beside the conversation.
struct SidePanel {
    using Kind = side_panel::Kind;
    Kind kind = Kind::None;
    core_guilds::MessageId root;  // the thread's root message, for Thread
    bool operator==(const SidePanel&) const = default;
};

// The first load of the open channel.
enum class LoadState : std::uint8_t { NotLoaded = 0, Loaded = 1, Failed = 2 };

// What Tab would do with the composer's text: react with `key` to `target`.
struct ReactionSuggestion {
    std::string key;
    core_guilds::MessageId target;
    QString name;  // the first name of the target's author
    bool operator==(const ReactionSuggestion&) const = default;
};

// Where the view runs its source calls and its poll timer, and where today comes from.
struct MessagesServices {
    // Reads: first loads and refreshes.
    std::shared_ptr<framework::Executor> background;
    framework::Timers* timers = nullptr;
    std::function<CalendarDay()> today;
    // Sends and reactions, apart from the reads so a hung read never holds them; `background` when unset.
    std::shared_ptr<framework::Executor> writes;
    // The source is in memory and never waits: a channel's first page is read at once, so the frame
    // that first shows the channel already shows its rows.
    bool first_load_at_once = false;

    // Pools of their own, the event loop's timers, the local date.
    static MessagesServices standard();
    // A new pool for `writes`, its threads named and counted here alone.
    static std::shared_ptr<framework::Executor> write_pool();
};

}  // namespace feature_messages
