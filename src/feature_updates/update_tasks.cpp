/*
 * Holds the waits and background jobs that drive the update model. Each task starts its work in
 * its constructor and is kept by the model, so replacing or resetting the task cancels its effect.
 * The timer tasks end in a quiet check, while the job tasks carry their outcome back to the
 * model's result handlers. Jobs get what they need when they are created and do not touch the
 * model from the background.
 */
#include "feature_updates/update_tasks.h"

#include <algorithm>
#include <variant>

#include "framework/channel.h"

namespace feature_updates {
namespace {

using Percent = std::optional<std::uint8_t>;

// A job's result is applied only while the task that spawned it lives: replacing the task drops it.
class JobTask : public UpdateTask {
protected:
    [[nodiscard]] std::weak_ptr<void> token() const { return alive_; }

private:
    // The one strong reference. The number is never read; destroying the task expires the tokens,
    // which the result callbacks test.
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// Repeats for as long as it is kept: the first check comes after kFirstCheckDelay, later ones
// kCheckInterval apart.
class StartTask final : public UpdateTask {
public:
    explicit StartTask(Updates& updates) : updates_(updates) { arm(kFirstCheckDelay); }

private:
    void arm(std::chrono::seconds delay) {
        timer_ = updates_.services().timers->start(delay, [this] {
            updates_.check(true);
            // Runs even when check() refused, so a busy model skips one turn without ending the
            // cycle. It comes last because it replaces the timer whose callback is running.
            arm(kCheckInterval);
        });
    }

    Updates& updates_;
    framework::Timer timer_;
};

// One wait, then one quiet check. If check() returns early, the spent task stays in the model
// until a later check or retry replaces it.
class RetryTask final : public UpdateTask {
public:
    RetryTask(Updates& updates, std::chrono::seconds delay)
        // The check drops this task, so nothing may touch it after the call.
        : timer_(updates.services().timers->start(delay, [&updates] { updates.check(true); })) {}

private:
    framework::Timer timer_;
};

class CheckTask final : public JobTask {
public:
    CheckTask(Updates& updates, std::shared_ptr<ReleaseChecker> checker, bool quiet) {
        framework::spawn(
            *updates.services().background, framework::Handle<Updates>(&updates),
            [checker = std::move(checker), version = updates.version(), id = updates.install_id()] {
                return checker->check(version, id);
            },
            [token = token(), quiet](Updates& model, CheckResult result) {
                if (!token.expired()) model.on_check_result(std::move(result), quiet);
            });
    }
};

// The job's result travels behind its progress on the same channel, so every percent is shown in
// its own update before the result is applied; dropping the task closes the channel.
class DownloadTask final : public UpdateTask {
public:
    using Message = std::variant<Percent, DownloadResult>;

    DownloadTask(Updates& updates, std::shared_ptr<Release> release, bool quiet) {
        auto [sender, receiver] = framework::UnboundedChannel<Message>::create();
        messages_ = std::move(receiver);
        // Set before the job is posted, so no message can arrive without a handler.
        messages_.set_handler([&updates, release, quiet](Message message) {
            if (auto* percent = std::get_if<Percent>(&message)) {
                updates.set_state({UpdateState::Downloading{release->version(), *percent}});
            } else {
                updates.on_download_result(std::get<DownloadResult>(std::move(message)), release, quiet);
            }
        });
        updates.services().background->post([release, sender = std::move(sender)] {
            // The callback borrows sender, which the job owns until after download() returns; the
            // result is therefore sent behind the last percent.
            auto result =
                release->download(ProgressDedupe([&sender](Percent p) { sender.send(Message(p)); }));
            sender.send(Message(std::move(result)));
        });
    }

private:
    framework::Receiver<Message> messages_;
};

class InstallTask final : public JobTask {
public:
    // The job shares ownership of the release, so it stays alive even if the model lets go of its
    // own reference.
    InstallTask(Updates& updates, std::shared_ptr<Release> release) {
        framework::spawn(
            *updates.services().background, framework::Handle<Updates>(&updates),
            [release = std::move(release)] { return release->install(); },
            [token = token()](Updates& model, InstallResult result) {
                if (!token.expired()) model.on_install_result(std::move(result));
            });
    }
};

}  // namespace

// Clamps first, then compares, so out-of-range values count as repeats too: reports of 0, 50, 50,
// 130, 100 send just 50 and 100. An unknown percent differs from 0 and is sent as empty.
void ProgressDedupe::operator()(std::optional<int> percent) {
    const Percent now =
        percent ? Percent(static_cast<std::uint8_t>(std::clamp(*percent, 0, 100))) : std::nullopt;
    if (now == last_) return;
    last_ = now;
    send_(now);
}

std::unique_ptr<UpdateTask> start_task(Updates& updates) {
    return std::make_unique<StartTask>(updates);
}

std::unique_ptr<UpdateTask> retry_task(Updates& updates, std::chrono::seconds delay) {
    return std::make_unique<RetryTask>(updates, delay);
}

std::unique_ptr<UpdateTask> check_task(Updates& updates, std::shared_ptr<ReleaseChecker> checker,
                                       bool quiet) {
    return std::make_unique<CheckTask>(updates, std::move(checker), quiet);
}

std::unique_ptr<UpdateTask> download_task(Updates& updates, std::shared_ptr<Release> release, bool quiet) {
    return std::make_unique<DownloadTask>(updates, std::move(release), quiet);
}

std::unique_ptr<UpdateTask> install_task(Updates& updates, std::shared_ptr<Release> release) {
    return std::make_unique<InstallTask>(updates, std::move(release));
}

}  // namespace feature_updates
