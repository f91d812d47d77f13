/*
 * Gives QML its texts by turning script values into what the translation functions take: strings
 * become UTF-8, maps become named arguments, and numbers become unsigned counts. One subscription
 * to the translations emits the change signal, which makes bindings ask again. The translations
 * must be installed before the first call.
 */
#include "ui_kit/i18n/i18n_singleton.h"

#include <cmath>
#include <limits>

#include "ui_kit/i18n/internal/utf8_arguments.h"
#include "ui_kit/i18n/translations.h"

namespace ui_kit::i18n {
namespace {

// QML hands the arguments over as a map of names to values.
internal::Utf8Arguments utf8(const QVariantMap& map) {
    internal::Utf8Arguments out;
    for (auto it = map.begin(); it != map.end(); ++it) out.add(it.key().toStdString(), it.value().toString());
    return out;
}

// Casting a double outside the target's range is undefined, so both ends are cut off before the
// cast, which drops the fraction: 1.9 gives 1.
std::uint64_t to_count(double count) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(count > 0)) return 0;
    // As a double this literal rounds up to 2^64, so whatever passes below it fits.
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
    return t_args(key.toStdString(), utf8(arguments).view());
}

QString I18nSingleton::tCount(const QString& key, double count, const QVariantMap& arguments,
                              int /*revision*/) const {
    return t_count(key.toStdString(), to_count(count), utf8(arguments).view());
}

}  // namespace ui_kit::i18n
