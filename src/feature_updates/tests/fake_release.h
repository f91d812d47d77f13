#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "feature_updates/updates.h"

namespace feature_updates::testing {

using platform::updates::DownloadFailure;
using platform::updates::InstallMode;

// The message is the same for each phase, so only the phase tells one failure from another.
inline DownloadFailure download_failure(UpdatePhase phase) {
    return {phase, base::Error("downloading the update: refused")};
}

// A release whose download reports the given percents and whose answers the test queues;
// unqueued answers are successes.
class FakeRelease final : public Release {
public:
    explicit FakeRelease(std::string version, InstallMode mode = InstallMode::installer())
        : version_(std::move(version)), mode_(mode) {}

    [[nodiscard]] std::string version() const override { return version_; }
    [[nodiscard]] InstallMode install_mode() const override { return mode_; }
    // Takes the reports and the answer under the lock, then releases it before calling progress,
    // because a callback that reads downloads() would otherwise block on the same mutex. Reports
    // come before the answer, so a queued failure after {50, 100} still delivers 50 and 100 first.
    std::expected<void, DownloadFailure> download(
        const platform::updates::DownloadProgress& progress) override {
        std::vector<std::optional<int>> reports;
        std::optional<DownloadResult> answer;
        {
            std::lock_guard lock(mutex_);
            ++downloads_;
            // Copied rather than moved, so a second download of the same release repeats the same
            // percents.
            reports = reports_;
            if (!download_answers_.empty()) {
                answer = std::move(download_answers_.front());
                download_answers_.pop_front();
            }
        }
        for (const auto& report : reports) progress(report);
        return answer ? std::move(*answer) : DownloadResult{};
    }
    // There is no callback to run here, so the lock can be held for the whole call.
    base::Result<void> install() override {
        std::lock_guard lock(mutex_);
        ++installs_;
        if (install_answers_.empty()) return {};
        auto answer = std::move(install_answers_.front());
        install_answers_.pop_front();
        return answer;
    }

    void set_reports(std::vector<std::optional<int>> reports) {
        std::lock_guard lock(mutex_);
        reports_ = std::move(reports);
    }
    void answer_download(DownloadResult answer) {
        std::lock_guard lock(mutex_);
        download_answers_.push_back(std::move(answer));
    }
    void answer_install(InstallResult answer) {
        std::lock_guard lock(mutex_);
        install_answers_.push_back(std::move(answer));
    }
    [[nodiscard]] int downloads() const {
        std::lock_guard lock(mutex_);
        return downloads_;
    }
    [[nodiscard]] int installs() const {
        std::lock_guard lock(mutex_);
        return installs_;
    }

private:
    std::string version_;
    InstallMode mode_;
    // Mutable so that the const counters can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::optional<int>> reports_;
    std::deque<DownloadResult> download_answers_;
    std::deque<InstallResult> install_answers_;
    int downloads_ = 0;
    int installs_ = 0;
};

// Answers checks from a queue, then with `fallback` (nothing newer unless set).
class FakeReleaseChecker final : public ReleaseChecker {
public:
    // Records the arguments as owned strings before choosing an answer, so asked() stays valid
    // after the caller's views are gone.
    CheckResult check(std::string_view version, std::string_view install_id) override {
        std::lock_guard lock(mutex_);
        asked_.emplace_back(version, install_id);
        // The fallback is returned by copy and serves any number of checks, while a queued answer
        // is moved out. With one answer queued, the first check gets it and the second gets the
        // fallback.
        if (answers_.empty()) return fallback_;
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    void answer(CheckResult result) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(result));
    }
    void set_fallback(CheckResult result) {
        std::lock_guard lock(mutex_);
        fallback_ = std::move(result);
    }
    [[nodiscard]] int checks() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(asked_.size());
    }
    // Returns a copy, since a reference would let the caller read the list without the lock.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<CheckResult> answers_;
    // A null release is a successful check that found nothing, unlike the error that check_error()
    // builds.
    CheckResult fallback_ = std::shared_ptr<Release>();
    std::vector<std::pair<std::string, std::string>> asked_;
};

inline CheckResult check_error() {
    return std::unexpected(base::Error("checking for updates: unreachable"));
}

}  // namespace feature_updates::testing
