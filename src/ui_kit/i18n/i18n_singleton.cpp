#include "ui_kit/i18n/i18n_singleton.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_kit/i18n/translations.h"

namespace ui_kit::i18n {
namespace {

// QML hands over names and values as a map; the catalog wants UTF-8 views that outlive the call.
class MapArguments {
public:
    explicit MapArguments(const QVariantMap& map) {
        storage_.reserve(static_cast<std::size_t>(map.size()) * 2);
        for (auto it = map.begin(); it != map.end(); ++it) {
            storage_.push_back(it.key().toStdString());
            storage_.push_back(it.value().toString().toStdString());
        }
        for (std::size_t i = 0; i < storage_.size(); i += 2)
            arguments_.push_back({storage_[i], storage_[i + 1]});
    }
    [[nodiscard]] core_i18n::Arguments view() const { return arguments_; }

private:
    std::vector<std::string> storage_;
    std::vector<core_i18n::Argument> arguments_;
};

std::uint64_t to_count(double count) {
    if (!(count > 0)) return 0;
    if (count >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(count);
}

}  // namespace

I18nSingleton::I18nSingleton(QQmlEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
    language_switches_ = framework::observe(translations(), [this] {
        emit revisionChanged();
        // Qt's own controls translate through qsTr, which only a retranslation reaches.
        if (engine_) engine_->retranslate();
    });
}

I18nSingleton* I18nSingleton::create(QQmlEngine* engine, QJSEngine* /*script_engine*/) {
    return new I18nSingleton(engine);
}

int I18nSingleton::revision() const {
    return translations().revision();
}

QString I18nSingleton::language() const {
    const std::string_view tag = translations().language().tag();
    return QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size()));
}

QString I18nSingleton::t(const QString& key, int /*revision*/) const {
    return i18n::t(key.toStdString());
}

QString I18nSingleton::tArgs(const QString& key, const QVariantMap& arguments, int /*revision*/) const {
    return t_args(key.toStdString(), MapArguments(arguments).view());
}

QString I18nSingleton::tCount(const QString& key, double count, const QVariantMap& arguments,
                              int /*revision*/) const {
    return t_count(key.toStdString(), to_count(count), MapArguments(arguments).view());
}

}  // namespace ui_kit::i18n
