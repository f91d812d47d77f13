/*
 * Flattens one settings section, a variant, into plain fields when the entry is constructed. The
 * visit picks the branch for the alternative held, which sets the kind string and, for a few
 * kinds, extra data. Fields belonging to other kinds keep their initial values, so a reader should
 * check the kind first.
 */
#include "feature_settings/section_entry.h"

#include <QVariantMap>

namespace feature_settings {
SectionEntry::SectionEntry(const SettingsSection& section, QObject* parent) : QObject(parent) {
    std::visit(
        [this](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            // S has reference and const stripped, since s arrives as a const reference and
            // is_same_v would otherwise match no alternative.
            if constexpr (std::is_same_v<S, SettingsSection::Embedded>) {
                kind_ = "embedded";
                label_key_ = QString::fromStdString(s.label_key);
                view_ = s.view.data();
                component_ = s.component;
            } else if constexpr (std::is_same_v<S, SettingsSection::Appearance>) {
                kind_ = "appearance";
            } else if constexpr (std::is_same_v<S, SettingsSection::Language>) {
                kind_ = "language";
            } else if constexpr (std::is_same_v<S, SettingsSection::Hud>) {
                kind_ = "hud";
            } else if constexpr (std::is_same_v<S, SettingsSection::System>) {
                kind_ = "system";
            } else if constexpr (std::is_same_v<S, SettingsSection::Sounds>) {
                kind_ = "sounds";
                for (const auto& family : s.families) {
                    // Families keep their order, each as a map with the keys "id" and "name"; an
                    // empty list adds nothing.
                    families_.push_back(QVariantMap{{"id", QString::fromStdString(family.id)},
                                                    {"name", QString::fromStdString(family.display_name)}});
                }
            } else if constexpr (std::is_same_v<S, SettingsSection::Voice>) {
                kind_ = "voice";
            } else if constexpr (std::is_same_v<S, SettingsSection::Streaming>) {
                kind_ = "streaming";
            } else if constexpr (std::is_same_v<S, SettingsSection::CrashReports>) {
                kind_ = "crash-reports";
            } else if constexpr (std::is_same_v<S, SettingsSection::Tools>) {
                kind_ = "tools";
                show_media_lab_ = s.show_media_lab;
            } else {
                // Stops the build if the variant gains an alternative without a branch above,
                // which would otherwise be labelled "about".
                static_assert(std::is_same_v<S, SettingsSection::About>);
                kind_ = "about";
            }
        },
        section.value);
}

}  // namespace feature_settings
