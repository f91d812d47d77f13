/*
 * Supplies what the update views have in common: text keys for failures, the percent text, and a
 * base that redraws on a language switch and opens addresses.
 */
#include "feature_updates/update_views.h"

#include "ui_kit/i18n/translations.h"

namespace feature_updates {

std::string_view failed_key(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::Check:
            return "settings.updates.failed.check";
        case UpdatePhase::Download:
            return "settings.updates.failed.download";
        case UpdatePhase::Signature:
            return "settings.updates.failed.signature";
        case UpdatePhase::Install:
            return "settings.updates.failed.install";
    }
    // Reached only by a value that no case names.
    return "settings.updates.failed.check";
}

QString percent_text(const UpdateState::Downloading& downloading) {
    return QString::number(downloading.percent.value_or(0));
}

// Does not touch the model, so a null handle is accepted here; derived views test it before
// observing.
UpdatesViewModel::UpdatesViewModel(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent)
    : Entity(parent), updates_(std::move(updates)), open_url_(std::move(open_url)) {
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { notify(); });
}

void UpdatesViewModel::open(const std::string& url) const {
    if (open_url_) open_url_(url);
}

}  // namespace feature_updates
