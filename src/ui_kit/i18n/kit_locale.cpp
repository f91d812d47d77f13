#include "ui_kit/i18n/kit_locale.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

namespace ui_kit::i18n {
namespace {

// Qt's own catalogs for Brazilian Portuguese; English needs none, Qt's source texts are English.
constexpr const char* kQtCatalogsPtBr[] = {":/i18n/qt/qtbase_pt_BR.qm", ":/i18n/qt/qtdeclarative_pt_BR.qm"};

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

}  // namespace

void apply_kit_locale(core_i18n::Language language) {
    const QString tag =
        QString::fromLatin1(language.tag().data(), static_cast<qsizetype>(language.tag().size()));
    QLocale::setDefault(QLocale(tag));
    if (QCoreApplication::instance() == nullptr) return;
    for (const auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    if (language != core_i18n::Language::PtBr) return;
    for (const char* path : kQtCatalogsPtBr) {
        auto translator = std::make_unique<QTranslator>();
        // A catalog missing from the build leaves Qt's controls in English; nothing else depends on it.
        if (!translator->load(QString::fromLatin1(path))) continue;
        QCoreApplication::installTranslator(translator.get());
        installed().push_back(std::move(translator));
    }
}

}  // namespace ui_kit::i18n
