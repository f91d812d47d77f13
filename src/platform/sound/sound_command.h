#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::sound {

// One request to the sound thread.
struct SoundCommand {
    struct Play {
        std::string file;
        bool operator==(const Play&) const = default;
    };
    struct PlayLoop {
        std::string id;
        std::string file;
        bool operator==(const PlayLoop&) const = default;
    };
    struct Stop {
        std::string id;
        bool operator==(const Stop&) const = default;
    };
    struct StopAll {
        bool operator==(const StopAll&) const = default;
    };
    std::variant<Play, PlayLoop, Stop, StopAll> value;

    bool operator==(const SoundCommand&) const = default;
};

// The sound thread's first-in first-out command queue: senders never wait; the one reader blocks until a
// command arrives or the queue is closed, and then still gets every command queued before.
class CommandQueue {
public:
    // False once the queue is closed: the command is dropped.
    bool send(SoundCommand command);
    // The next command; none once the queue is closed and empty.
    std::optional<SoundCommand> receive();
    // Every command queued now, without waiting (tests read what was sent).
    std::vector<SoundCommand> take_all();
    void close();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<SoundCommand> commands_;
    bool closed_ = false;
};

}  // namespace platform::sound
