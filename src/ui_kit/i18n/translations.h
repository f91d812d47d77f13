#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core_i18n/catalog.h"
#include "core_i18n/language.h"
#include "framework/entity.h"

namespace ui_kit::i18n {

using core_i18n::Language;

// The application's one catalog with its active language: the `Translations` global. Main thread only.
class Translations final : public framework::Entity {
    Q_OBJECT
public:
    explicit Translations(core_i18n::Catalog catalog, QObject* parent = nullptr);

    [[nodiscard]] const core_i18n::Catalog& catalog() const { return catalog_; }
    [[nodiscard]] Language language() const { return catalog_.active(); }
    // Grows with every language switch; QML bindings read it so that every text is asked for again.
    [[nodiscard]] int revision() const { return revision_; }

    // Makes `language` active, puts the component kit's own texts in it and refreshes every window, also
    // when it already was the active one. Texts copied elsewhere (an input's placeholder, the tray's
    // labels) keep the old language until their owner sets them again.
    void set_language(Language language);

private:
    core_i18n::Catalog catalog_;
    int revision_ = 0;
};

// Loads both embedded catalogs, makes `active` the language, stores the result as the `Translations`
// global (replacing an earlier one) and sets the component kit's locale. Runs before any view renders.
void install(Language active);

// The installed global; ends the process when `install` has not run yet.
Translations& translations();

// The active language, for callers that format numbers with core_i18n::format_count / format_decimal.
Language language();

// One placeholder value as the views hold it.
struct Arg {
    std::string_view name;
    QString value;
};

// The key's text (Portuguese when the active language lacks it, else the key itself), placeholders unfilled.
QString t(std::string_view key);
// The key's text with its "{{name}}" placeholders filled.
QString t_args(std::string_view key, std::initializer_list<Arg> arguments);
QString t_args(std::string_view key, core_i18n::Arguments arguments);
// The "_one" or "_other" text of the bare key `key` for `count`; "{{count}}" is the grouped count.
QString t_count(std::string_view key, std::uint64_t count, std::initializer_list<Arg> arguments = {});
QString t_count(std::string_view key, std::uint64_t count, core_i18n::Arguments arguments);

}  // namespace ui_kit::i18n
