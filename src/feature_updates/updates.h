#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "framework/entity.h"
#include "framework/subscription.h"

namespace feature_updates {

enum class UpdateState : std::uint8_t { Idle, Checking, Downloading, Ready, Failed };

// What the update model reports: a verified update is ready, a newer version
// can only be installed by hand, or a restart button was pressed.
struct UpdatesEvent {
    struct Ready {
        std::string version;
    };
    struct Manual {
        std::string version;
    };
    struct Restart {};
    std::variant<Ready, Manual, Restart> value;
};

// Checks for, downloads and applies updates of the program.
class Updates final : public framework::Entity {
    Q_OBJECT
public:
    Updates(std::string version, std::filesystem::path data_folder, QObject* parent);

    // With an update configuration: a quiet check 5 s later.
    void start();
    // A quiet check when the last one started more than 3599 s ago.
    void check_if_due();
    // Marks the update required and looks for a newer version.
    void require();
    // Applies the downloaded update; nothing without one.
    void restart();
    // A restart button of the update views: emits Restart.
    void request_restart();
    // Where the check, download and verification stand; notifies on a change.
    void set_state(UpdateState state);

    [[nodiscard]] bool required() const { return required_; }
    [[nodiscard]] UpdateState state() const { return state_; }
    [[nodiscard]] const std::string& version() const { return version_; }
    [[nodiscard]] int starts() const { return starts_; }
    [[nodiscard]] int due_checks() const { return due_checks_; }
    [[nodiscard]] int restarts() const { return restarts_; }

private:
    std::string version_;
    std::filesystem::path data_folder_;
    UpdateState state_ = UpdateState::Idle;
    bool required_ = false;
    int starts_ = 0;
    int due_checks_ = 0;
    int restarts_ = 0;
};

// A small view drawn from `Updates`, redrawn on its every change.
class UpdatesView : public framework::Entity {
    Q_OBJECT
public:
    UpdatesView(framework::Handle<Updates> updates, QObject* parent);

protected:
    framework::Handle<Updates> updates_;

private:
    framework::Subscriptions subscriptions_;
};

// The updates block of the settings page.
class UpdatesSection final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

// The update notice in the title bar.
class UpdateNotice final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

// The blocking page shown below the title bar while an update is required.
class UpdateBlock final : public UpdatesView {
    Q_OBJECT
public:
    using UpdatesView::UpdatesView;
};

}  // namespace feature_updates
