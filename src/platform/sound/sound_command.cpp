/*
 * Passes commands from the sending threads to the sound thread under one mutex, with a condition
 * variable that wakes the reader on a new command or on closing.
 */
#include "platform/sound/sound_command.h"

namespace platform::sound {

bool CommandQueue::send(SoundCommand command) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        commands_.push_back(std::move(command));
    }
    arrived_.notify_one();
    return true;
}

std::optional<SoundCommand> CommandQueue::receive() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return closed_ || !commands_.empty(); });
    // Empty here means closed, since the wait ends otherwise only with a command queued. What was
    // queued before the close is handed out first.
    if (commands_.empty()) return std::nullopt;
    auto next = std::move(commands_.front());
    commands_.pop_front();
    return next;
}

std::vector<SoundCommand> CommandQueue::take_all() {
    std::lock_guard lock(mutex_);
    std::vector<SoundCommand> all(std::make_move_iterator(commands_.begin()),
                                  std::make_move_iterator(commands_.end()));
    commands_.clear();
    return all;
}

void CommandQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
}

}  // namespace platform::sound
