/*
 * Maps the update state to what the required-update screen shows: a status text, a progress value
 * and whether the retry and download buttons appear. The screen caches nothing: each read of
 * content() maps the model's state afresh, and a model change or language switch only signals that
 * the values must be read again. A press goes through the same mapping before it acts, so a button
 * works only in a state that shows it.
 */
#include "feature_updates/update_block.h"

#include <algorithm>

#include "framework/update.h"
#include "ui_kit/i18n/translations.h"

namespace feature_updates {
namespace {

using ui_kit::i18n::t;
using ui_kit::i18n::t_args;

}  // namespace

BlockContent block_content(const UpdateState& state, bool has_manual_page) {
    using S = UpdateState;
    auto content = std::visit(
        [](const auto& s) -> BlockContent {
            using K = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<K, S::Disabled> || std::is_same_v<K, S::Manual>) {
                return {.status = t("updates.required.manual_only"), .download = true};
            } else if constexpr (std::is_same_v<K, S::Idle> || std::is_same_v<K, S::Checking>) {
                return {.status = t("updates.required.checking")};
            } else if constexpr (std::is_same_v<K, S::UpToDate>) {
                return {.status = t("updates.required.none_found"), .retry = true, .download = true};
            } else if constexpr (std::is_same_v<K, S::Downloading>) {
                // The text shows the percent as stored; only the bar is held to 100.
                return {
                    .status = t_args("updates.required.downloading",
                                     {{"version", version_text(s.version)}, {"percent", percent_text(s)}}),
                    .progress = std::min<int>(s.percent.value_or(0), 100)};
            } else if constexpr (std::is_same_v<K, S::Installing>) {
                return {.status =
                            t_args("settings.updates.installing", {{"version", version_text(s.version)}})};
            } else if constexpr (std::is_same_v<K, S::Ready>) {
                return {.status = t("updates.required.restarting")};
            } else if constexpr (std::is_same_v<K, S::Retrying>) {
                return {.status = t("updates.required.retrying"), .retry = true, .download = true};
            } else {
                // A state added without a branch above stops the build here instead of being shown
                // as a failure.
                static_assert(std::is_same_v<K, S::Failed>);
                return {.status = t(failed_key(s.phase)), .retry = true, .download = true};
            }
        },
        state.value);
    // The branches ask for a download by state alone, and the page decides here: Failed without a
    // page keeps retry true but ends with download false.
    content.download = content.download && has_manual_page;
    return content;
}

UpdateBlock::UpdateBlock(framework::Handle<Updates> updates, OpenUrl open_url, QObject* parent)
    : UpdatesViewModel(std::move(updates), std::move(open_url), parent) {
    if (updates_) subscriptions_ += framework::observe(*updates_, [this] { notify(); });
}

BlockContent UpdateBlock::content() const {
    // Without a model both button flags stay false, which also keeps press from reaching through
    // the null handle.
    if (!updates_) return {};
    return block_content(updates_->state(), updates_->manual_page().has_value());
}

QString UpdateBlock::title() const {
    return t("updates.required.title");
}
QString UpdateBlock::body() const {
    return t("updates.required.body");
}
QString UpdateBlock::retry_label() const {
    return t("updates.required.retry");
}
QString UpdateBlock::download_label() const {
    return t("updates.required.manual");
}

void UpdateBlock::press(const QString& id) {
    framework::update([&] {
        // Read at press time, so a click on a button that the state has since hidden does nothing.
        const auto shown = content();
        if (id == QLatin1String("update-block-retry") && shown.retry) {
            // Unless a check is already running, this drops a pending retry wait and moves the
            // state to Checking, which hides both buttons.
            updates_->check(false);
        } else if (id == QLatin1String("update-block-download") && shown.download) {
            // download is true only when manual_page() has a value, so the dereference holds.
            open(*updates_->manual_page());
        }
    });
}

}  // namespace feature_updates
