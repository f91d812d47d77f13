#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include "platform/internal/log_receiver.h"
#include "platform/log.h"

namespace platform::log {

// Records every event of every thread, whatever the filter, while it lives.
// For tests: `log::Capture log; ...; EXPECT_TRUE(log.has(Level::Warn, "platform::settings", "…"));`
class Capture final : private internal::Capturing {
public:
    Capture() { internal::add_capture(this); }
    ~Capture() { internal::remove_capture(this); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] std::vector<Event> events() const;
    // The events with this message, in the order they were logged.
    [[nodiscard]] std::vector<Event> with_message(std::string_view message) const;
    [[nodiscard]] bool has(Level level, std::string_view target, std::string_view message) const;

private:
    void receive(const Event& event) override;

    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace platform::log
