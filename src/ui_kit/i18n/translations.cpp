#include "ui_kit/i18n/translations.h"

#include <QGuiApplication>
#include <QWindow>
#include <array>
#include <string>
#include <vector>

#include "core_i18n/embedded_catalogs.h"
#include "framework/globals.h"
#include "ui_kit/i18n/kit_locale.h"

namespace ui_kit::i18n {
namespace {

QString to_qstring(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The UTF-8 copies that core_i18n::Argument views point into.
class Utf8Arguments {
public:
    explicit Utf8Arguments(std::initializer_list<Arg> arguments) {
        values_.reserve(arguments.size());
        for (const Arg& argument : arguments) values_.push_back(argument.value.toStdString());
        std::size_t i = 0;
        for (const Arg& argument : arguments) arguments_.push_back({argument.name, values_[i++]});
    }
    [[nodiscard]] core_i18n::Arguments view() const { return arguments_; }

private:
    std::vector<std::string> values_;
    std::vector<core_i18n::Argument> arguments_;
};

void refresh_every_window() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->requestUpdate();
}

}  // namespace

Translations::Translations(core_i18n::Catalog catalog, QObject* parent)
    : framework::Entity(parent), catalog_(std::move(catalog)) {}

void Translations::set_language(Language language) {
    catalog_.set_active(language);
    ++revision_;
    notify();
    apply_kit_locale(language);
    refresh_every_window();
}

void install(Language active) {
    const std::array languages = {Language(Language::PtBr), Language(Language::EnUs)};
    core_i18n::Catalog catalog(core_i18n::load_embedded_catalogs(languages), active);
    framework::set_global(std::make_shared<Translations>(std::move(catalog)));
    apply_kit_locale(active);
}

Translations& translations() {
    return framework::global<Translations>("the ui_kit::i18n::Translations global was never installed");
}

Language language() {
    return translations().language();
}

QString t(std::string_view key) {
    return to_qstring(std::string(translations().catalog().lookup(key).value_or(key)));
}

QString t_args(std::string_view key, core_i18n::Arguments arguments) {
    return to_qstring(translations().catalog().text(key, arguments));
}

QString t_args(std::string_view key, std::initializer_list<Arg> arguments) {
    return t_args(key, Utf8Arguments(arguments).view());
}

QString t_count(std::string_view key, std::uint64_t count, core_i18n::Arguments arguments) {
    return to_qstring(translations().catalog().plural(key, count, arguments));
}

QString t_count(std::string_view key, std::uint64_t count, std::initializer_list<Arg> arguments) {
    return t_count(key, count, Utf8Arguments(arguments).view());
}

}  // namespace ui_kit::i18n
