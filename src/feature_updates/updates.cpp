#include "feature_updates/updates.h"

#include "platform/log.h"

namespace feature_updates {

Updates::Updates(std::string version, std::filesystem::path data_folder, QObject* parent)
    : Entity(parent), version_(std::move(version)), data_folder_(std::move(data_folder)) {}

void Updates::start() {
    ++starts_;
}

void Updates::check_if_due() {
    ++due_checks_;
}

void Updates::require() {
    if (required_) return;
    required_ = true;
    platform::log::info("feature_updates", "this version is no longer served: the update is required");
    notify();
}

void Updates::restart() {
    ++restarts_;
}

void Updates::request_restart() {
    emit_event(UpdatesEvent{UpdatesEvent::Restart{}});
}

void Updates::set_state(UpdateState state) {
    if (state == state_) return;
    state_ = state;
    notify();
}

UpdatesView::UpdatesView(framework::Handle<Updates> updates, QObject* parent)
    : Entity(parent), updates_(std::move(updates)) {
    if (updates_) subscriptions_ += framework::observe(*updates_, [this] { notify(); });
}

}  // namespace feature_updates
