#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "feature_updates/update_state.h"
#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/executor.h"
#include "framework/timers.h"
#include "platform/updates/release.h"

namespace feature_updates {

using platform::updates::Release;
using platform::updates::ReleaseChecker;

inline constexpr std::string_view kUpdatesTarget = "feature_updates::updates";

inline constexpr std::chrono::seconds kFirstCheckDelay{5};
inline constexpr std::chrono::seconds kCheckInterval{14400};
inline constexpr std::chrono::seconds kDueAfter{3600};
inline constexpr std::array<std::chrono::seconds, 4> kRequiredRetries{
    std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(60), std::chrono::seconds(300)};
inline constexpr std::array<std::chrono::seconds, 4> kNormalRetries{
    std::chrono::seconds(30), std::chrono::seconds(120), std::chrono::seconds(600),
    std::chrono::seconds(1800)};

using CheckResult = base::Result<std::shared_ptr<Release>>;
using DownloadResult = std::expected<void, platform::updates::DownloadFailure>;
using InstallResult = base::Result<void>;

// What the model runs on; the program's own when the Shell builds it, fakes in tests.
struct UpdatesServices {
    // Empty: this build has no update service.
    std::shared_ptr<ReleaseChecker> checker;
    std::optional<std::string> manual_page;
    std::shared_ptr<framework::Executor> background;
    framework::Clock* clock = nullptr;
    framework::Timers* timers = nullptr;
    // Ends the program once an installer has started.
    std::function<void()> quit;
};

// The checker of this build's update configuration; empty when the build has none.
std::shared_ptr<ReleaseChecker> configured_release_checker();

// One of the model's waits or jobs. Dropping it stops its timer and drops its late results.
class UpdateTask {
public:
    virtual ~UpdateTask() = default;
};

// Decides when to look for a release, what the person sees, when to retry, and applies a
// downloaded release.
class Updates final : public framework::Entity {
    Q_OBJECT
public:
    Updates(std::string version, const std::filesystem::path& data_folder, UpdatesServices services,
            QObject* parent);
    ~Updates() override;

    // With a checker: a quiet check 5 s later, then every 4 hours.
    void start();
    // Quiet when the program starts it by itself, not when the person asks.
    void check(bool quiet);
    // A quiet check when the last one started an hour ago or more, once `start` ran.
    void check_if_due();
    // This version is no longer served: checks keep running until an update is ready.
    void require();
    // Starts the ready release's installer.
    void restart();
    // The views' restart buttons: RestartRequested while a release is ready and nothing runs.
    void request_restart();
    // The only writer of the state; notifies when it differs.
    void set_state(UpdateState state);
    void schedule_retry(std::chrono::seconds delay);

    // Run by the tasks when their jobs end.
    void on_check_result(CheckResult result, bool quiet);
    void on_download_result(DownloadResult result, std::shared_ptr<Release> release, bool quiet);
    void on_install_result(InstallResult result);

    [[nodiscard]] const UpdateState& state() const { return state_; }
    [[nodiscard]] bool required() const { return required_; }
    [[nodiscard]] const std::optional<std::string>& manual_page() const { return manual_page_; }
    [[nodiscard]] const std::string& version() const { return version_; }
    [[nodiscard]] const std::string& install_id() const { return install_id_; }
    [[nodiscard]] std::uint64_t retries() const { return retries_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] bool has_ready_release() const { return ready_ != nullptr; }
    [[nodiscard]] const UpdatesServices& services() const { return services_; }

private:
    void retry_after_required_entry();
    void retry_after_normal_entry();

    std::string version_;
    std::string install_id_;
    UpdateState state_;
    std::optional<framework::Instant> last_check_;
    std::unique_ptr<UpdateTask> work_task_;
    std::unique_ptr<UpdateTask> start_task_;
    std::unique_ptr<UpdateTask> retry_task_;
    std::optional<std::string> manual_page_;
    UpdatesServices services_;
    std::shared_ptr<Release> ready_;
    std::uint64_t retries_ = 0;
    bool busy_ = false;
    bool required_ = false;
};

}  // namespace feature_updates
