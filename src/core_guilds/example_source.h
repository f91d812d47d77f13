#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "core_guilds/example_state.h"
#include "core_guilds/room_script.h"
#include "core_guilds/source.h"

namespace core_guilds {

// The built-in offline source: a fictional community kept in memory, whose
// changes go to the one listener as Snapshot events and whose demo room is
// brought to life by timed scripts on "example-signals" threads. A handle to
// shared state: the listener is called under the state's lock, so it must
// never call back into the source.
class ExampleSource final : public Source {
public:
    explicit ExampleSource(std::shared_ptr<LockedExampleState> state);

    // With `still`, scripts are recorded but never play. Set once at start-up;
    // a script already running keeps playing.
    void set_room_script(bool still);
    // Where scripts started from now on take their time from.
    void set_script_clock(std::shared_ptr<ScriptClock> clock);

    // Replaces the script of `kind` with a new one playing `steps`.
    void start_script(ScriptKind kind, std::vector<ScriptStep> steps);
    // Ends the scripts of the listed kinds and waits for their threads.
    void stop_scripts(std::initializer_list<ScriptKind> kinds);

    SourceResult<Snapshot> snapshot() override;
    // Replaces the stored listener. The subscription's cancel detaches only
    // the listener it was made for.
    Subscription subscribe(Listener listener) override;
    SourceResult<void> join_room(const ServerId& server, const RoomId& room) override;
    SourceResult<void> leave_room() override;
    SourceResult<void> set_microphone(bool on) override;
    SourceResult<void> set_audio(bool on) override;
    SourceResult<void> set_live(bool live) override;
    SourceResult<void> mark_read(const ServerId& server, const ChannelId& channel) override;

    SourceResult<std::vector<Message>> messages(const ServerId& server, const ChannelId& channel) override;
    // A text starting with "!falha" is refused as unreachable, for trying the failure path.
    SourceResult<Message> send_message(const ServerId& server, const ChannelId& channel,
                                       const NewMessage& message) override;
    SourceResult<void> react(const ServerId& server, const ChannelId& channel, const MessageId& message,
                             std::string_view key, bool on) override;
    // None: the example is never polled.
    std::optional<std::chrono::milliseconds> poll_interval() override;
    SourceResult<std::vector<ThreadActivity>> threads() override;

private:
    std::shared_ptr<LockedExampleState> state_;
};

}  // namespace core_guilds
