#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "feature_updates/updates.h"

namespace feature_updates {

// Each spawns its wait or job at once; the caller keeps the task, and dropping it cancels it.
std::unique_ptr<UpdateTask> start_task(Updates& updates);
std::unique_ptr<UpdateTask> retry_task(Updates& updates, std::chrono::seconds delay);
std::unique_ptr<UpdateTask> check_task(Updates& updates, std::shared_ptr<ReleaseChecker> checker, bool quiet);
std::unique_ptr<UpdateTask> download_task(Updates& updates, std::shared_ptr<Release> release, bool quiet);
std::unique_ptr<UpdateTask> install_task(Updates& updates, std::shared_ptr<Release> release);

// The download's progress callback: sends a percent only when it differs from the last one,
// which starts at 0 (the state a download begins in).
class ProgressDedupe {
public:
    explicit ProgressDedupe(std::function<void(std::optional<std::uint8_t>)> send) : send_(std::move(send)) {}
    void operator()(std::optional<int> percent);

private:
    std::function<void(std::optional<std::uint8_t>)> send_;
    std::optional<std::uint8_t> last_ = 0;
};

}  // namespace feature_updates
