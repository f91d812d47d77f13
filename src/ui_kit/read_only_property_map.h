#pragma once

#include <QQmlPropertyMap>

namespace ui_kit {

// A property map that QML can read and bind to but not write: the values come from the theme alone.
class ReadOnlyPropertyMap final : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit ReadOnlyPropertyMap(QObject* parent = nullptr) : QQmlPropertyMap(this, parent) {}

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override {
        Q_UNUSED(input);
        return value(key);
    }
};

}  // namespace ui_kit
