/*
 * Maps the update state to a status text and button, and routes a click on that button back to the
 * model. The getters and `press` both derive the content from the live state through `content`, so
 * nothing is cached here and a click is judged by the state at that moment. The subscription made
 * in the constructor only tells bindings to read again.
 */
#include "feature_updates/updates_section.h"

#include "framework/update.h"
#include "ui_kit/i18n/translations.h"

namespace feature_updates {
namespace {

using ui_kit::i18n::t;
using ui_kit::i18n::t_args;

// `press` matches on this id, so the two strings must change together.
SectionContent::Button check_button(bool busy) {
    return {"check-updates", t("settings.updates.check"), busy};
}

}  // namespace

SectionContent section_content(const UpdateState& state, bool has_manual_page) {
    using S = UpdateState;
    return std::visit(
        [has_manual_page](const auto& s) -> SectionContent {
            using K = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<K, S::Disabled>) {
                return {t("settings.updates.disabled"), std::nullopt};
            } else if constexpr (std::is_same_v<K, S::Idle>) {
                return {QString(), check_button(false)};
            } else if constexpr (std::is_same_v<K, S::Checking>) {
                return {t("settings.updates.checking"), check_button(true)};
            } else if constexpr (std::is_same_v<K, S::UpToDate>) {
                return {t("settings.updates.up_to_date"), check_button(false)};
            } else if constexpr (std::is_same_v<K, S::Downloading>) {
                // With no button here or in Installing, `press` finds nothing to run while that
                // work goes on.
                return {t_args("settings.updates.downloading", {{"percent", percent_text(s)}}), std::nullopt};
            } else if constexpr (std::is_same_v<K, S::Installing>) {
                return {t_args("settings.updates.installing", {{"version", version_text(s.version)}}),
                        std::nullopt};
            } else if constexpr (std::is_same_v<K, S::Ready>) {
                return {t_args("settings.updates.ready", {{"version", version_text(s.version)}}),
                        SectionContent::Button{"restart-update", t("settings.updates.restart_now")}};
            } else if constexpr (std::is_same_v<K, S::Manual>) {
                SectionContent content{
                    t_args("settings.updates.manual", {{"version", version_text(s.version)}}), std::nullopt};
                // `press` relies on this condition: the download button exists only with a page,
                // so it can dereference `manual_page()` without a check.
                if (has_manual_page) {
                    content.button =
                        SectionContent::Button{"download-update", t("settings.updates.manual_link")};
                }
                return content;
            } else if constexpr (std::is_same_v<K, S::Retrying>) {
                return {t("settings.updates.retrying"), check_button(false)};
            } else {
                // A state added to the variant without its own branch stops the build here instead
                // of being shown as a failure.
                static_assert(std::is_same_v<K, S::Failed>);
                return {t(failed_key(s.phase)), check_button(false)};
            }
        },
        state.value);
}

UpdatesSection::UpdatesSection(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent)
    : UpdatesViewModel(std::move(updates), std::move(open_url), parent) {
    if (updates_) subscriptions_ += framework::observe(*updates_, [this] { notify(); });
}

SectionContent UpdatesSection::content() const {
    // The handle turns null when the model is destroyed. Empty content then has no button, so
    // `press` returns before it touches `updates_`.
    if (!updates_) return {};
    return section_content(updates_->state(), updates_->manual_page().has_value());
}

QString UpdatesSection::button() const {
    const auto shown = content().button;
    return shown ? QString::fromLatin1(shown->id) : QString();
}

QString UpdatesSection::button_label() const {
    const auto shown = content().button;
    return shown ? shown->label : QString();
}

bool UpdatesSection::busy() const {
    const auto shown = content().button;
    return shown && shown->busy;
}

void UpdatesSection::press(const QString& id) {
    framework::update([&] {
        const auto shown = content().button;
        // The id must match the button shown now, since the state may have moved on since the
        // click's view was drawn: "check-updates" arriving in Ready, which shows "restart-update",
        // does nothing.
        if (!shown || shown->busy ||
            id != QLatin1String(shown->id.data(), static_cast<qsizetype>(shown->id.size()))) {
            return;
        }
        if (shown->id == "check-updates") {
            updates_->check(false);
        } else if (shown->id == "restart-update") {
            updates_->request_restart();
        } else {
            open(*updates_->manual_page());
        }
    });
}

}  // namespace feature_updates
