#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "feature_settings/settings_view.h"

namespace feature_settings {

// One section of the settings page as its field reads it: the kind, and the payload of that kind (the
// other kinds leave it empty). The settings view makes one for each of its sections.
class SectionEntry final : public QObject {
    Q_OBJECT
    // "embedded", "appearance", "language", "hud", "system", "sounds", "voice", "streaming",
    // "crash-reports", "tools" or "about".
    Q_PROPERTY(QString kind READ kind CONSTANT)
    // An embedded section's catalog key, its view and the URL of the component that draws the view.
    Q_PROPERTY(QString labelKey READ label_key CONSTANT)
    Q_PROPERTY(QObject* view READ view CONSTANT)
    Q_PROPERTY(QString component READ component CONSTANT)
    // The sound families in the pack's order, each as {id, name}.
    Q_PROPERTY(QVariantList families READ families CONSTANT)
    Q_PROPERTY(bool showMediaLab READ show_media_lab CONSTANT)
public:
    SectionEntry(const SettingsSection& section, QObject* parent);

    [[nodiscard]] QString kind() const { return kind_; }
    [[nodiscard]] QString label_key() const { return label_key_; }
    [[nodiscard]] QObject* view() const { return view_; }
    [[nodiscard]] QString component() const { return component_; }
    [[nodiscard]] QVariantList families() const { return families_; }
    [[nodiscard]] bool show_media_lab() const { return show_media_lab_; }

private:
    QString kind_;
    QString label_key_;
    QPointer<QObject> view_;
    QString component_;
    QVariantList families_;
    bool show_media_lab_ = false;
};

}  // namespace feature_settings
