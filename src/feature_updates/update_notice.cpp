/*
 * Reduces the update model to one offer for the title bar and keeps it, so the notice redraws only
 * when that offer changes. Model changes pass through from_updates and are compared with the
 * stored offer; the id and text are derived from it on each read. A press is matched against the
 * stored offer, then asks the model for a restart or opens the page.
 */
#include "feature_updates/update_notice.h"

#include "framework/update.h"
#include "ui_kit/i18n/translations.h"

namespace feature_updates {
namespace {

// What an offer shows: the element id and the catalog key of its text; both empty while hidden.
struct NoticeFace {
    const char* id;
    std::string_view text_key;
};

NoticeFace face_of(const NoticeOffer& offer) {
    using O = NoticeOffer;
    return std::visit(
        [](const auto& o) -> NoticeFace {
            using K = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<K, O::RestartButton>) {
                return {"update-restart", "updates.notice.restart"};
            } else if constexpr (std::is_same_v<K, O::DownloadButton>) {
                return {"update-download", "updates.notice.manual"};
            } else if constexpr (std::is_same_v<K, O::RequiredInRoom>) {
                return {"update-required", "updates.notice.required_in_room"};
            } else {
                static_assert(std::is_same_v<K, O::Hidden>, "a notice offer is unhandled");
                return {"", ""};
            }
        },
        offer.value);
}

}  // namespace

NoticeOffer NoticeOffer::from_updates(const Updates& updates) {
    // The order decides: a required update that is Ready still gets the restart button, while a
    // required one in Manual gets the text and no download button.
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
        // Taken before observing, so later changes are compared with the real offer; without a
        // model it stays Hidden, the variant's first alternative.
        offer_ = NoticeOffer::from_updates(*updates_);
        subscriptions_ += framework::observe(*updates_, [this] { on_updates_changed(); });
    }
}

void UpdateNotice::on_updates_changed() {
    auto offer = NoticeOffer::from_updates(*updates_);
    // Download progress stops here: going from 40 to 41 percent changes the state but not the
    // offer.
    if (offer == offer_) return;
    offer_ = std::move(offer);
    notify();
}

QString UpdateNotice::shown() const {
    return QString::fromLatin1(face_of(offer_).id);
}

QString UpdateNotice::text() const {
    const std::string_view key = face_of(offer_).text_key;
    return key.empty() ? QString() : ui_kit::i18n::t(key);
}

void UpdateNotice::press(const QString& id) {
    framework::update([&] {
        // Drops a press for an offer that has since changed. While hidden, an empty id passes this
        // test but matches neither branch below.
        if (id != shown()) return;
        if (std::holds_alternative<NoticeOffer::RestartButton>(offer_.value)) {
            if (updates_) updates_->request_restart();
        } else if (const auto* download = std::get_if<NoticeOffer::DownloadButton>(&offer_.value)) {
            open(download->url);
        }
    });
}

}  // namespace feature_updates
