#pragma once

#include <QtQml/qqml.h>
#include <QObject>

#include "feature_settings/section_entry.h"
#include "feature_settings/settings_view.h"

namespace feature_settings::ui {

// The settings view-models live in feature_settings, which knows nothing of QML; this module registers
// them, so the page's `view` and each field's `section` carry their types.
struct SettingsViewForeign {
    Q_GADGET
    QML_FOREIGN(feature_settings::SettingsView)
    QML_NAMED_ELEMENT(SettingsView)
    QML_UNCREATABLE("the Shell makes it")
};

struct SectionEntryForeign {
    Q_GADGET
    QML_FOREIGN(feature_settings::SectionEntry)
    QML_NAMED_ELEMENT(SettingsSectionEntry)
    QML_UNCREATABLE("the settings view makes it")
};

}  // namespace feature_settings::ui
