#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include "framework/subscription.h"

namespace ui_kit::i18n {

// Texts for QML. Every binding passes `revision` so that it is evaluated anew after a language switch:
//   text: I18n.t("tray.quit", I18n.revision)
//   text: I18n.tArgs("guilds.invite", { server: name }, I18n.revision)
//   text: I18n.tCount("guilds.news", count, {}, I18n.revision)
class I18nSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString language READ language NOTIFY revisionChanged)
public:
    explicit I18nSingleton(QQmlEngine* engine, QObject* parent = nullptr);
    static I18nSingleton* create(QQmlEngine* engine, QJSEngine* script_engine);

    [[nodiscard]] int revision() const;
    // The active language's tag, "pt-BR" or "en-US".
    [[nodiscard]] QString language() const;

    Q_INVOKABLE QString t(const QString& key, int revision = 0) const;
    Q_INVOKABLE QString tArgs(const QString& key, const QVariantMap& arguments, int revision = 0) const;
    // A count below zero counts as 0.
    Q_INVOKABLE QString tCount(const QString& key, double count, const QVariantMap& arguments = {},
                               int revision = 0) const;

signals:
    void revisionChanged();

private:
    QPointer<QQmlEngine> engine_;
    framework::Subscription language_switches_;
};

}  // namespace ui_kit::i18n
