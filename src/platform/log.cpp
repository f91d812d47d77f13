/*
 * Sends each log event to the installed receiver's writer and to the live captures. `event` first
 * reads the atomics to see who is interested, takes a shared copy of the receiver, formats the
 * line on the calling thread and posts it, then hands the same event to the captures under the
 * mutex. Installing, uninstalling and changing captures alter the guarded state under that mutex
 * and then update the atomic that mirrors it.
 */
#include "platform/log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include "platform/internal/log_receiver.h"
#include "platform/log_line.h"
#include "platform/logging.h"

namespace platform::log {
namespace {

struct Dispatcher {
    std::mutex mutex;
    std::shared_ptr<const internal::Receiver> receiver;
    // Not owned: a capture must be removed before it is destroyed.
    std::vector<internal::Capturing*> captures;
    // Read without the lock, so an event nobody wants costs two atomic loads.
    std::atomic<bool> has_receiver{false};
    std::atomic<int> capture_count{0};
};

Dispatcher& dispatcher() {
    // Never destroyed: threads may log while the process exits.
    static auto* instance = new Dispatcher;
    return *instance;
}

// The shared copy keeps the receiver alive for an event still in progress when another thread
// uninstalls it.
std::shared_ptr<const internal::Receiver> current_receiver() {
    Dispatcher& d = dispatcher();
    if (!d.has_receiver.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard lock(d.mutex);
    return d.receiver;
}

}  // namespace

std::string_view level_text(Level level) {
    switch (level) {
        case Level::Trace:
            return "TRACE";
        case Level::Debug:
            return "DEBUG";
        case Level::Info:
            return "INFO";
        case Level::Warn:
            return "WARN";
        case Level::Error:
            return "ERROR";
    }
    // Reached only by a value outside the enumerators.
    return "INFO";
}

Field::Field(std::string_view name_, const std::filesystem::path& path) : name(name_), value(path.string()) {}

// Each text is quoted here, so the whole is marked Verbatim to keep it from being quoted a second
// time. An empty list gives [].
Field::Field(std::string_view name_, const std::vector<std::string>& texts)
    : name(name_), kind(Kind::Verbatim) {
    value = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) value += ", ";
        value += quote_text(texts[i]);
    }
    value += "]";
}

Field::Field(std::string_view name_, double number) : name(name_), kind(Kind::Verbatim) {
    char buffer[64];
    // Gives the shortest text that reads back as the same number, whatever the locale, so 0.1
    // stays 0.1. No terminating zero is written, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    value.assign(buffer, result.ptr);
}

std::optional<std::string> Event::field(std::string_view name) const {
    for (const Field& f : fields) {
        if (f.name == name) return f.value;
    }
    return std::nullopt;
}

bool enabled(Level level, std::string_view target) {
    // Captures take every event, so one live capture makes the filter irrelevant here.
    if (dispatcher().capture_count.load(std::memory_order_acquire) > 0) return true;
    const auto receiver = current_receiver();
    return receiver && receiver->filter.allows(level, target);
}

void event(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
    Dispatcher& d = dispatcher();
    const bool to_captures = d.capture_count.load(std::memory_order_acquire) > 0;
    const auto receiver = current_receiver();
    // The filter decides for the file alone; captures still get what it rejects.
    const bool to_file = receiver && receiver->writer && receiver->filter.allows(level, target);
    if (!to_file && !to_captures) return;

    const Event built{
        .time = receiver ? receiver->clock() : std::chrono::system_clock::now(),
        .level = level,
        .target = std::string(target),
        .message = std::string(message),
        .fields = std::vector<Field>(fields),
    };
    // Formatting happens here, on the emitting thread; the writer only writes.
    if (to_file) receiver->writer->post(built.time, format_line(built));
    if (to_captures) {
        // Holding the mutex through the calls means that once `remove_capture` returns, no
        // `receive` is still running on that capture. A `receive` must not log, as that would lock
        // this mutex again.
        std::lock_guard lock(d.mutex);
        for (internal::Capturing* capture : d.captures) capture->receive(built);
    }
}

void flush(std::chrono::milliseconds limit) {
    if (const auto receiver = current_receiver(); receiver && receiver->writer)
        receiver->writer->flush(limit);
}

namespace internal {

bool install_receiver(std::shared_ptr<const Receiver> receiver) {
    Dispatcher& d = dispatcher();
    std::lock_guard lock(d.mutex);
    // The first receiver stays; a second is turned away with false.
    if (d.receiver) return false;
    d.receiver = std::move(receiver);
    d.has_receiver.store(true, std::memory_order_release);
    return true;
}

void uninstall_receiver(const Receiver* receiver) {
    Dispatcher& d = dispatcher();
    std::lock_guard lock(d.mutex);
    // Only the receiver in place can be removed, so a caller whose install was refused does not
    // take out another's.
    if (d.receiver.get() != receiver) return;
    d.receiver.reset();
    d.has_receiver.store(false, std::memory_order_release);
}

void add_capture(Capturing* capture) {
    Dispatcher& d = dispatcher();
    std::lock_guard lock(d.mutex);
    d.captures.push_back(capture);
    d.capture_count.store(static_cast<int>(d.captures.size()), std::memory_order_release);
}

void remove_capture(Capturing* capture) {
    Dispatcher& d = dispatcher();
    std::lock_guard lock(d.mutex);
    std::erase(d.captures, capture);
    d.capture_count.store(static_cast<int>(d.captures.size()), std::memory_order_release);
}

}  // namespace internal
}  // namespace platform::log
