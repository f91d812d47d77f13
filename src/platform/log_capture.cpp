/*
 * Keeps a copy of each event a capture receives, in order of arrival, and answers queries about
 * them. One mutex guards the list, so a test may look while other threads log.
 */
#include "platform/log_capture.h"

#include <algorithm>

namespace platform::log {

// Returns a copy, so the caller can walk it while more events arrive.
std::vector<Event> Capture::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<Event> Capture::with_message(std::string_view message) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [&](const Event& event) { return event.message == message; });
    return found;
}

bool Capture::has(Level level, std::string_view target, std::string_view message) const {
    std::lock_guard lock(mutex_);
    return std::any_of(events_.begin(), events_.end(), [&](const Event& event) {
        return event.level == level && event.target == target && event.message == message;
    });
}

void Capture::receive(const Event& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

}  // namespace platform::log
