/*
 * Runs the update cycle as a state machine: check, download, ready, install. One job runs at a
 * time, guarded by busy_; its result handler clears the flag, then sets the next state, starts the
 * download or schedules a retry. Timed and retry checks are quiet and leave the shown state alone
 * until there is a result. Once require() is called, failures and empty checks keep retrying
 * without a limit. Without a checker the model stays Disabled and starts no work.
 */
#include "feature_updates/updates.h"

#include <QCoreApplication>

#include <algorithm>

#include "feature_updates/update_tasks.h"
#include "platform/log.h"
#include "platform/updates/check.h"
#include "platform/updates/config.h"
#include "platform/updates/install_id.h"

namespace feature_updates {

namespace updates = platform::updates;

// Returns null without a configuration; a model given a null checker is Disabled.
std::shared_ptr<ReleaseChecker> configured_release_checker() {
    auto config = updates::config();
    if (!config) return nullptr;
    return std::make_shared<updates::ConfiguredReleaseChecker>(std::move(*config));
}

Updates::Updates(std::string version, const std::filesystem::path& data_folder, UpdatesServices services,
                 QObject* parent)
    : Entity(parent), version_(std::move(version)), services_(std::move(services)) {
    if (auto id = updates::install_id(data_folder)) {
        install_id_ = std::move(*id);
    } else {
        platform::log::warn(kUpdatesTarget, "no install id; updates are not staged for this machine",
                            {{"error", id.error().display()}});
        // Checks still run and pass this text as the id.
        install_id_ = "unknown";
    }
    // Moved out of services_, so read the page from manual_page_ from here on.
    manual_page_ = std::move(services_.manual_page);
    state_ = services_.checker ? UpdateState{UpdateState::Idle{}} : UpdateState{UpdateState::Disabled{}};
    if (auto* application = QCoreApplication::instance(); application && services_.checker) {
        // A check or download in flight ends, so the pool that runs it joins at once.
        connect(application, &QCoreApplication::aboutToQuit, this,
                [checker = services_.checker] { checker->close(); });
    }
}

Updates::~Updates() = default;

void Updates::start() {
    if (!services_.checker) return;
    start_task_ = start_task(*this);
}

void Updates::check(bool quiet) {
    if (!services_.checker) return;
    // Ready refuses every check, so a downloaded release is not replaced. Manual refuses only
    // quiet ones, which also ends a retry chain there; a loud check may still look again.
    if (busy_ || state_.is<UpdateState::Ready>() || (quiet && state_.is<UpdateState::Manual>())) return;
    retry_task_.reset();
    busy_ = true;
    // Marks the start of an accepted check, whatever its result; check_if_due measures from here.
    last_check_ = services_.clock->now();
    if (!quiet) set_state({UpdateState::Checking{}});
    work_task_ = check_task(*this, services_.checker, quiet);
}

void Updates::check_if_due() {
    // Does nothing until start() has been called and a first check has begun.
    if (!last_check_ || !start_task_) return;
    if (services_.clock->now() - *last_check_ < kDueAfter) return;
    check(true);
}

void Updates::require() {
    if (required_) return;
    platform::log::info(kUpdatesTarget, "this version is no longer served: the update is required");
    required_ = true;
    // Required waits begin again at their first entry. If a job is already running, the check
    // below is refused, but that job's result handler sees required_ and follows the required
    // path.
    retries_ = 0;
    notify();
    check(true);
}

void Updates::restart() {
    if (!ready_ || busy_) return;
    // Raised before set_state notifies, so a check or second restart asked for from then on is
    // refused.
    busy_ = true;
    set_state({UpdateState::Installing{ready_->version()}});
    work_task_ = install_task(*this, ready_);
}

void Updates::request_restart() {
    if (!state_.is<UpdateState::Ready>() || busy_) return;
    emit_event(UpdatesEvent{UpdatesEvent::RestartRequested{}});
}

void Updates::set_state(UpdateState state) {
    if (state == state_) return;
    state_ = std::move(state);
    notify();
}

void Updates::schedule_retry(std::chrono::seconds delay) {
    // The caller has already picked its delay from the old count, so the first retry uses entry 0.
    ++retries_;
    retry_task_ = retry_task(*this, delay);
}

void Updates::retry_after_required_entry() {
    // The index stops at the last entry, whose delay then repeats: with three entries, the retries
    // use 0, 1, 2, 2 and so on.
    schedule_retry(kRequiredRetries[std::min<std::uint64_t>(retries_, kRequiredRetries.size() - 1)]);
}

void Updates::retry_after_normal_entry() {
    // Callers must keep retries_ at 3 or below, as the index is not clamped here.
    schedule_retry(kNormalRetries[retries_]);
}

void Updates::on_check_result(CheckResult result, bool quiet) {
    busy_ = false;
    if (!result) {
        platform::log::warn(kUpdatesTarget, "update check failed: " + result.error().display());
        if (required_) {
            set_state({UpdateState::Retrying{}});
            // A failed check joins a retry chain but does not start one outside required mode:
            // retries_ is above 0 only after a failed download. That failure uses entry 0, failed
            // checks then use 1, 2 and 3, and the next one shows Failed. A quiet failure at count
            // 0 changes nothing on screen.
            retry_after_required_entry();
        } else if (retries_ >= 1 && retries_ <= 3) {
            set_state({UpdateState::Retrying{}});
            retry_after_normal_entry();
        } else if (retries_ >= 4 || !quiet) {
            set_state({UpdateState::Failed{UpdatePhase::Check}});
        }
        return;
    }
    const std::shared_ptr<Release>& release = *result;
    if (!release) {
        if (required_) {
            set_state({UpdateState::UpToDate{}});
            // The update is still needed, so finding none is treated as not yet: the count is kept
            // and the wait grows along the table.
            retry_after_required_entry();
            return;
        }
        retries_ = 0;
        // A quiet check that finds nothing leaves Idle and UpToDate as they are, but clears an
        // older Retrying or Failed.
        if (quiet && (state_.is<UpdateState::Idle>() || state_.is<UpdateState::UpToDate>())) return;
        set_state({UpdateState::UpToDate{}});
        return;
    }
    const std::string version = release->version();
    platform::log::info(kUpdatesTarget, "an update is available", {{"version", version}});
    const auto mode = release->install_mode();
    if (mode.kind == updates::InstallMode::Kind::Manual) {
        platform::log::info(kUpdatesTarget, "this installation cannot update itself",
                            {{"why", std::string(updates::display_text(mode.reason))}, {"version", version}});
        retries_ = 0;
        set_state({UpdateState::Manual{version}});
        if (quiet) emit_event(UpdatesEvent{UpdatesEvent::Manual{version}});
        return;
    }
    busy_ = true;
    // Starts at 0, the value ProgressDedupe takes as already sent.
    set_state({UpdateState::Downloading{version, 0}});
    work_task_ = download_task(*this, release, quiet);
}

void Updates::on_download_result(DownloadResult result, std::shared_ptr<Release> release, bool quiet) {
    busy_ = false;
    if (result) {
        const std::string version = release->version();
        platform::log::info(kUpdatesTarget, "an update is ready", {{"version", version}});
        retries_ = 0;
        // Kept for restart(), which installs this same release.
        ready_ = std::move(release);
        set_state({UpdateState::Ready{version}});
        if (quiet) emit_event(UpdatesEvent{UpdatesEvent::Ready{version}});
        return;
    }
    const auto phase = result.error().phase;
    platform::log::warn(kUpdatesTarget, "update failed: " + result.error().error.display(),
                        {{"failure", std::string(updates::debug_text(phase))}});
    if (required_) {
        // A bad signature stays visible as Failed, yet in required mode the retry is scheduled all
        // the same. Outside it, the branch below schedules none.
        set_state(phase == UpdatePhase::Signature ? UpdateState{UpdateState::Failed{UpdatePhase::Signature}}
                                                  : UpdateState{UpdateState::Retrying{}});
        retry_after_required_entry();
    } else if (phase == UpdatePhase::Signature) {
        set_state({UpdateState::Failed{UpdatePhase::Signature}});
    } else if (retries_ <= 3) {
        set_state({UpdateState::Retrying{}});
        retry_after_normal_entry();
    } else {
        set_state({UpdateState::Failed{UpdatePhase::Download}});
    }
}

void Updates::on_install_result(InstallResult result) {
    busy_ = false;
    if (result) {
        if (services_.quit) services_.quit();
        return;
    }
    platform::log::warn(kUpdatesTarget, "the installer did not start: " + result.error().display());
    // Without the release restart() refuses, and with the state no longer Ready a check can run
    // again and download afresh.
    ready_.reset();
    set_state({UpdateState::Failed{UpdatePhase::Install}});
}

}  // namespace feature_updates
