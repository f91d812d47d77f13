#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <string>
#include <variant>

#include "feature_updates/update_views.h"

namespace feature_updates {

// What the title bar's notice offers.
struct NoticeOffer {
    struct Hidden {
        friend bool operator==(const Hidden&, const Hidden&) = default;
    };
    struct RestartButton {
        friend bool operator==(const RestartButton&, const RestartButton&) = default;
    };
    struct DownloadButton {
        std::string url;  // the manual download page
        friend bool operator==(const DownloadButton&, const DownloadButton&) = default;
    };
    struct RequiredInRoom {
        friend bool operator==(const RequiredInRoom&, const RequiredInRoom&) = default;
    };
    std::variant<Hidden, RestartButton, DownloadButton, RequiredInRoom> value;

    // A ready update first (also a required one), then the required text, then a download by hand.
    static NoticeOffer from_updates(const Updates& updates);
    friend bool operator==(const NoticeOffer&, const NoticeOffer&) = default;
};

// The update notice in the title bar. It keeps its offer and redraws only when the offer changes (or
// the language does).
class UpdateNotice final : public UpdatesViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateNoticeViewModel)
    QML_UNCREATABLE("the Shell makes it")
    // The element id of what is shown: "update-restart", "update-download", "update-required" or empty.
    Q_PROPERTY(QString shown READ shown NOTIFY changed)
    // The button's label or the status line's text.
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    UpdateNotice(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent);

    [[nodiscard]] const NoticeOffer& offer() const { return offer_; }
    [[nodiscard]] QString shown() const;
    [[nodiscard]] QString text() const;
    // Runs the button with this element id, when the offer shows it.
    Q_INVOKABLE void press(const QString& id);

private:
    void on_updates_changed();

    NoticeOffer offer_;
};

}  // namespace feature_updates
