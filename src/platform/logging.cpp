/*
 * Ties the log's parts into one process-wide receiver and hands out the guard that takes it down
 * again. init_logging prepares the folder, the day's file and the writer, then installs a receiver
 * holding filter, clock and writer. A folder or file failure is kept until the receiver is in
 * place and then logged as a warning, and the receiver runs without a writer.
 */
#include "platform/logging.h"

#include <cstdlib>

#include "platform/internal/log_receiver.h"
#include "platform/log_daily_file.h"

namespace platform {

namespace {
// How long releasing the guard waits for the disk before it gives up.
constexpr std::chrono::seconds kReleaseWait{3};
}  // namespace

struct LogGuardAccess {
    static LogGuard make(std::shared_ptr<const log::internal::Receiver> receiver) {
        LogGuard guard;
        guard.receiver_ = std::move(receiver);
        return guard;
    }
};

LogGuard& LogGuard::operator=(LogGuard&& other) noexcept {
    // Without this test a self-move would release the guard's own log. Otherwise the log held so
    // far is shut down before the other one is taken over.
    if (this != &other) {
        release();
        receiver_ = std::move(other.receiver_);
    }
    return *this;
}

bool LogGuard::writes_file() const {
    return receiver_ && receiver_->writer;
}

void LogGuard::release() {
    if (!receiver_) return;
    // Uninstalling comes before stopping the writer, and receiver_ keeps the receiver alive
    // through both steps.
    log::internal::uninstall_receiver(receiver_.get());
    if (receiver_->writer) receiver_->writer->stop(kReleaseWait);
    receiver_.reset();
}

LogGuard init_logging(const std::filesystem::path& logs_dir) {
    const char* filter = std::getenv(log::kLogFilterVariable);
    // An unset variable gives a null pointer, from which no std::string may be built, so it
    // becomes nullopt.
    return init_logging(LogSetup{
        .dir = logs_dir,
        .filter = filter ? std::optional<std::string>(filter) : std::nullopt,
    });
}

LogGuard init_logging(LogSetup setup) {
    std::shared_ptr<log::LogWriter> writer;
    std::optional<base::Error> failure;
    std::error_code ec;
    std::filesystem::create_directories(setup.dir, ec);
    if (ec) {
        failure = base::system_error(ec.value()).context("creating the log folder");
    } else if (auto file = log::DailyLogFile::open(setup.dir, setup.clock()); !file) {
        failure = file.error();
    } else {
        writer = std::make_shared<log::LogWriter>(std::move(*file));
    }

    // The clock was called above to open the file and is moved away only here; setup.clock must
    // not be used after this.
    auto receiver = std::make_shared<const log::internal::Receiver>(log::internal::Receiver{
        .filter = log::Filter::from_variable(setup.filter),
        .clock = std::move(setup.clock),
        .writer = writer,
    });
    if (!log::internal::install_receiver(receiver)) {
        // Someone set up the log already; this one stays out of the way.
        if (writer) writer->stop(kReleaseWait);
        // An empty guard's release does nothing, so dropping it leaves the installed log running.
        return LogGuard();
    }
    if (failure) {
        log::warn("platform::logging", "logging without a file: " + failure->display(), {{"dir", setup.dir}});
    }
    return LogGuardAccess::make(std::move(receiver));
}

}  // namespace platform
