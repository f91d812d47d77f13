#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "feature_updates/update_state.h"
#include "feature_updates/updates.h"
#include "framework/subscription.h"

namespace feature_updates {

// Hands an address to the system's default handler; the three views' download buttons use it.
using OpenUrl = std::function<bool(const std::string& url)>;

// The text of a failure, shared by the settings block and the required-update screen.
std::string_view failed_key(UpdatePhase phase);

// A download's percent as the texts show it: 0 while the size is unknown.
QString percent_text(const UpdateState::Downloading& downloading);

// A state's version as a text argument, unchanged.
inline QString version_text(const std::string& version) {
    return QString::fromStdString(version);
}

// What the three update views share: the model they draw, the address opener, and a redraw on every
// language switch. Each view adds its own observation of the model.
class UpdatesViewModel : public framework::Entity {
    Q_OBJECT
protected:
    UpdatesViewModel(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent);
    // Hands the address to the opener, when there is one.
    void open(const std::string& url) const;

    framework::Handle<Updates> updates_;
    framework::Subscriptions subscriptions_;

private:
    OpenUrl open_url_;
};

}  // namespace feature_updates
