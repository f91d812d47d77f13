#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <optional>

#include "feature_updates/update_views.h"

namespace feature_updates {

// What the required-update screen shows for one state under its fixed title and body.
struct BlockContent {
    QString status;
    std::optional<int> progress;  // the bar's value, 0 to 100; only while downloading
    bool retry = false;
    bool download = false;  // only with a manual download page
};

// The screen for `state` in the active language.
BlockContent block_content(const UpdateState& state, bool has_manual_page);

// The required-update screen in place of the window's content: follows the required update and
// offers a retry and a download by hand.
class UpdateBlock final : public UpdatesViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateBlockViewModel)
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString statusText READ status_text NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progress_shown NOTIFY changed)
    Q_PROPERTY(int progress READ progress NOTIFY changed)
    Q_PROPERTY(bool retryShown READ retry_shown NOTIFY changed)
    Q_PROPERTY(bool downloadShown READ download_shown NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retry_label NOTIFY changed)
    Q_PROPERTY(QString downloadLabel READ download_label NOTIFY changed)
public:
    UpdateBlock(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent);

    [[nodiscard]] BlockContent content() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString body() const;
    [[nodiscard]] QString status_text() const { return content().status; }
    [[nodiscard]] bool progress_shown() const { return content().progress.has_value(); }
    [[nodiscard]] int progress() const { return content().progress.value_or(0); }
    [[nodiscard]] bool retry_shown() const { return content().retry; }
    [[nodiscard]] bool download_shown() const { return content().download; }
    [[nodiscard]] QString retry_label() const;
    [[nodiscard]] QString download_label() const;
    // "update-block-retry" or "update-block-download", when the state shows it.
    Q_INVOKABLE void press(const QString& id);
};

}  // namespace feature_updates
