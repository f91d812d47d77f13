#include "app/main_window.h"

#include "app/launch_links.h"
#include "app/shell/shell.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QUrl>

#include "platform/log.h"
#include "base/fatal.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"

namespace app {
namespace {

constexpr std::string_view kShellTarget = "tavix::shell";

}  // namespace

core_i18n::Language resolve_language(const std::optional<std::string>& locale,
                                     const QStringList& system_languages) {
    if (locale) {
        if (auto language = core_i18n::Language::from_tag(*locale)) return *language;
    }
    if (!system_languages.isEmpty()) {
        if (auto language = core_i18n::Language::from_tag(system_languages.front().toStdString()))
            return *language;
    }
    return core_i18n::Language::PtBr;
}

MainWindow::MainWindow(LaunchState state, QObject* parent) : QObject(parent), state_(std::move(state)) {}

MainWindow::~MainWindow() = default;

base::Result<void> MainWindow::open() {
    ui_kit::i18n::install(resolve_language(state_.settings.locale, QLocale::system().uiLanguages()));
    if (auto fonts = ui_kit::register_embedded_fonts(); !fonts) {
        base::fatal("the embedded fonts do not load: " + fonts.error().display());
    }
    if (auto installed = ui_kit::theme::install(ui_kit::read_embedded_design_tokens()); !installed) {
        return std::unexpected(installed.error().context("installing the theme"));
    }

    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    ui_kit::install_asset_images(*engine_);
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Tavix/App/qml/MainWindow.qml")));
    if (engine_->rootObjects().isEmpty())
        return std::unexpected(base::Error("the window's QML did not load"));
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().front());
    if (!window_) return std::unexpected(base::Error("the window's QML root is not a window"));
    if (const auto& size = state_.options.window_size) {
        window_->resize(static_cast<int>(size->width), static_cast<int>(size->height));
    }
    // The Shell owns every model and view; the window only hosts its root.
    // Launch links stay with this window until the Shell takes their channel over.
    app::shell::ShellStart start{.options = state_.options,
                                 .folders = state_.folders,
                                 .settings = state_.settings,
                                 .started = state_.start};
    auto* shell = new app::shell::Shell(std::move(start), /*has_tray=*/false, window_, window_);
    shell_ = shell;
    window_->setProperty("shell", QVariant::fromValue(static_cast<QObject*>(shell)));

    if (state_.options.minimized) {
        window_->showMinimized();
    } else {
        window_->show();
    }

    state_.launch_links.set_handler(
        [this](platform::instance::LaunchLinks links) { open_launch_links(links); });
    return {};
}

void MainWindow::show_main_window() {
    if (!window_) return;
    if (window_->visibility() == QWindow::Hidden || window_->visibility() == QWindow::Minimized)
        window_->showNormal();
    window_->raise();
    window_->requestActivate();
}

void MainWindow::open_launch_links(const platform::instance::LaunchLinks& links) {
    platform::log::info(kShellTarget, "activated by another launch or a link", {{"urls", links}});
    show_main_window();
    for (const auto& link : links) {
        if (const auto page = page_of_link(link)) {
            platform::log::info(kShellTarget, "opening a page", {{"page", link_page_name(*page)}});
        } else {
            platform::log::warn(kShellTarget, "ignored a link this app does not open", {{"url", link}});
        }
    }
}

base::Result<std::unique_ptr<MainWindow>> on_finish_launching(LaunchState state) {
    // The kit reads the system's appearance before anything sets the application palette.
    ui_kit::KitTheme::init(ui_kit::connect_system_appearance());
    auto window = std::make_unique<MainWindow>(std::move(state));
    if (auto opened = window->open(); !opened) {
        return std::unexpected(base::Error("could not open the main window", opened.error()));
    }
    return window;
}

}  // namespace app
