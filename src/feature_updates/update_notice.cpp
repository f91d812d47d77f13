#include "feature_updates/update_notice.h"

#include "framework/update.h"
#include "ui_kit/i18n/translations.h"

namespace feature_updates {

NoticeOffer NoticeOffer::from_updates(const Updates& updates) {
    if (updates.state().is<UpdateState::Ready>()) return {RestartButton{}};
    if (updates.required()) return {RequiredInRoom{}};
    if (updates.state().is<UpdateState::Manual>() && updates.manual_page()) {
        return {DownloadButton{*updates.manual_page()}};
    }
    return {Hidden{}};
}

UpdateNotice::UpdateNotice(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent)
    : UpdatesViewModel(std::move(updates), std::move(open_url), parent) {
    if (updates_) {
        offer_ = NoticeOffer::from_updates(*updates_);
        subscriptions_ += framework::observe(*updates_, [this] { on_updates_changed(); });
    }
}

void UpdateNotice::on_updates_changed() {
    auto offer = NoticeOffer::from_updates(*updates_);
    if (offer == offer_) return;
    offer_ = std::move(offer);
    notify();
}

QString UpdateNotice::shown() const {
    using O = NoticeOffer;
    return std::visit(
        [](const auto& o) -> QString {
            using K = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<K, O::RestartButton>) {
                return QStringLiteral("update-restart");
            } else if constexpr (std::is_same_v<K, O::DownloadButton>) {
                return QStringLiteral("update-download");
            } else if constexpr (std::is_same_v<K, O::RequiredInRoom>) {
                return QStringLiteral("update-required");
            } else {
                static_assert(std::is_same_v<K, O::Hidden>, "a notice offer shows no button");
                return {};
            }
        },
        offer_.value);
}

QString UpdateNotice::text() const {
    using O = NoticeOffer;
    using ui_kit::i18n::t;
    return std::visit(
        [](const auto& o) -> QString {
            using K = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<K, O::RestartButton>) {
                return t("updates.notice.restart");
            } else if constexpr (std::is_same_v<K, O::DownloadButton>) {
                return t("updates.notice.manual");
            } else if constexpr (std::is_same_v<K, O::RequiredInRoom>) {
                return t("updates.notice.required_in_room");
            } else {
                static_assert(std::is_same_v<K, O::Hidden>, "a notice offer has no text");
                return {};
            }
        },
        offer_.value);
}

void UpdateNotice::press(const QString& id) {
    framework::update([&] {
        if (id != shown()) return;
        if (std::holds_alternative<NoticeOffer::RestartButton>(offer_.value)) {
            if (updates_) updates_->request_restart();
        } else if (const auto* download = std::get_if<NoticeOffer::DownloadButton>(&offer_.value)) {
            open(download->url);
        }
    });
}

}  // namespace feature_updates
