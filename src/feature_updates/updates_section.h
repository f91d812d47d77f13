#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <optional>
#include <string_view>

#include "feature_updates/update_views.h"

namespace feature_updates {

// What the settings page's updates block shows for one state: a status line (none in Idle) and at
// most one button.
struct SectionContent {
    struct Button {
        std::string_view id;  // "check-updates", "restart-update" or "download-update"
        QString label;
        bool busy = false;  // shown disabled and loading; a click does nothing
    };
    QString status;
    std::optional<Button> button;
};

// The block for `state` in the active language; the download button needs a manual download page.
SectionContent section_content(const UpdateState& state, bool has_manual_page);

// The updates block of the settings page: draws the state of `Updates` and hands its button to it.
class UpdatesSection final : public UpdatesViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdatesSectionViewModel)
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString statusText READ status_text NOTIFY changed)
    // The element id of the button shown, empty for none.
    Q_PROPERTY(QString button READ button NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ button_label NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    UpdatesSection(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent);

    [[nodiscard]] SectionContent content() const;
    [[nodiscard]] QString status_text() const { return content().status; }
    [[nodiscard]] QString button() const;
    [[nodiscard]] QString button_label() const;
    [[nodiscard]] bool busy() const;
    // Runs the button with this element id, when the state shows it and it is not busy.
    Q_INVOKABLE void press(const QString& id);
};

}  // namespace feature_updates
