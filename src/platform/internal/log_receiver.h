#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/log.h"
#include "platform/log_filter.h"
#include "platform/log_writer.h"

namespace platform::log::internal {

using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// The process-wide receiver of events that init_logging installs.
struct Receiver {
    Filter filter;
    UtcClock clock;
    std::shared_ptr<LogWriter> writer;  // none when there is no log file
};

// False, and nothing changes, when a receiver is installed already.
bool install_receiver(std::shared_ptr<const Receiver> receiver);
// Removes `receiver` if it is the installed one.
void uninstall_receiver(const Receiver* receiver);

class Capturing;
void add_capture(Capturing* capture);
void remove_capture(Capturing* capture);

// What a Capture implements to receive every event.
class Capturing {
public:
    virtual void receive(const Event& event) = 0;

protected:
    ~Capturing() = default;
};

}  // namespace platform::log::internal
