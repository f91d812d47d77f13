/*
 * Holds the catalog behind a process-wide global and answers text lookups from it as QStrings. The
 * free functions fetch the global on each call, so they follow a language switch at once, while
 * texts already handed out stay as they were. Installing builds the global and sets Qt's locale;
 * switching changes the same object in place and tells its observers.
 */
#include "ui_kit/i18n/translations.h"

#include <QGuiApplication>
#include <QWindow>
#include <array>

#include "core_i18n/embedded_catalogs.h"
#include "framework/globals.h"
#include "ui_kit/i18n/internal/utf8_arguments.h"
#include "ui_kit/i18n/kit_locale.h"

namespace ui_kit::i18n {
namespace {

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

internal::Utf8Arguments utf8(std::initializer_list<Arg> arguments) {
    internal::Utf8Arguments out;
    for (const Arg& argument : arguments) out.add(argument.name, argument.value);
    return out;
}

// Without a GUI application, as in a plain console test, there are no windows to ask. Otherwise
// each top-level window gets a request for a new frame; nothing is drawn within this call.
void refresh_every_window() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->requestUpdate();
}

}  // namespace

Translations::Translations(core_i18n::Catalog catalog, QObject* parent)
    : framework::Entity(parent), catalog_(std::move(catalog)) {}

void Translations::set_language(Language language) {
    // The catalog and the counter change before the notification, so an observer that asks for a
    // text or the revision gets the new one.
    catalog_.set_active(language);
    ++revision_;
    notify();
    apply_kit_locale(language);
    refresh_every_window();
}

void install(Language active) {
    // Both languages are loaded up front, so a later switch only picks the active one.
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
    return to_qstring(translations().catalog().lookup(key).value_or(key));
}

QString t_args(std::string_view key, core_i18n::Arguments arguments) {
    return to_qstring(translations().catalog().text(key, arguments));
}

QString t_args(std::string_view key, std::initializer_list<Arg> arguments) {
    // The temporary holding the UTF-8 copies lives until the full expression ends, so the views
    // stay valid throughout the call.
    return t_args(key, utf8(arguments).view());
}

QString t_count(std::string_view key, std::uint64_t count, core_i18n::Arguments arguments) {
    return to_qstring(translations().catalog().plural(key, count, arguments));
}

QString t_count(std::string_view key, std::uint64_t count, std::initializer_list<Arg> arguments) {
    return t_count(key, count, utf8(arguments).view());
}

}  // namespace ui_kit::i18n
