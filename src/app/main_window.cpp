#include "app/main_window.h"

#include <QDBusConnection>

#include "app/actions.h"
#include "app/api_source_factory.h"
#include "app/bench/frame_window.h"
#include "app/close_request.h"
#include "app/desktop_notifier.h"
#include "app/shell/shell.h"
#include "app/window_bounds.h"
#include "feature_crash_reports/crash_reports.h"
#include "feature_room/ui/preview_image_provider.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QTextLayout>
#include <QUrl>

#include "base/fatal.h"
#include "core_guilds_api/refresh_threads.h"
#include "feature_account/api_config.h"
#include "platform/app_info.h"
#include "platform/log.h"
#include "platform/sound/pulse_output.h"
#include "platform/sound/sound_handle.h"
#include "platform/tray/window_operations.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/asset_source.h"
#include "ui_kit/bust_asset.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace app {
namespace {

// The fonts the first screen (title bar, rail, column, an open channel) asks for, hidden parts included:
// the family's role, the pixel size at a 16 px rem and the weight. One missing costs only its own
// engine later, one no longer used only a little memory.
enum class FontRole { Kit, Display, Mono, Default };
struct FirstScreenFont {
    FontRole role;
    int pixels;  // 0: the default size
    int weight;
};
constexpr FirstScreenFont kFirstScreenFonts[] = {
    {FontRole::Kit, 7, 600},      {FontRole::Kit, 9, 600},      {FontRole::Kit, 10, 700},
    {FontRole::Kit, 11, 400},     {FontRole::Kit, 11, 600},     {FontRole::Kit, 11, 700},
    {FontRole::Kit, 12, 400},     {FontRole::Kit, 12, 500},     {FontRole::Kit, 12, 600},
    {FontRole::Kit, 12, 700},     {FontRole::Kit, 13, 400},     {FontRole::Kit, 13, 500},
    {FontRole::Kit, 13, 600},     {FontRole::Kit, 14, 400},     {FontRole::Kit, 14, 500},
    {FontRole::Kit, 15, 600},     {FontRole::Kit, 16, 400},     {FontRole::Display, 21, 700},
    {FontRole::Mono, 11, 400},    {FontRole::Mono, 11, 500},    {FontRole::Default, 0, 400},
    {FontRole::Default, 12, 400}, {FontRole::Default, 16, 400},
};

// The QML loader thread hands this thread each imported module's engine set-up as a User event and
// waits for it: answered between the steps of the window's opening, it keeps reading meanwhile.
void answer_qml_loader() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

// Pays, on this thread, first-use costs the window's first screen would otherwise pay while it is made:
// its font engines, each with its shaping tables, the SVG reader and the bust pictures' image decoder.
// Qt keeps font engines per thread, so this is done on the one that lays out the texts.
void pay_first_screen_costs() {
    // The current mode's configuration: the Shell applies it, after this.
    const auto& theme = ui_kit::KitTheme::get().config(ui_kit::KitTheme::get().mode());
    const auto& fonts = ui_kit::tokens::Tokens::get().fonts();
    const QString sample = QStringLiteral("Ag0");
    for (const auto& wanted : kFirstScreenFonts) {
        answer_qml_loader();
        QFont font;
        switch (wanted.role) {
            case FontRole::Kit:
                font.setFamily(QString::fromStdString(theme.font_family));
                break;
            case FontRole::Display:
                font.setFamily(fonts.display);
                break;
            case FontRole::Mono:
                font.setFamily(fonts.mono);
                break;
            case FontRole::Default:
                break;
        }
        if (wanted.pixels > 0) font.setPixelSize(static_cast<int>(theme.font_size * wanted.pixels / 16));
        font.setWeight(static_cast<QFont::Weight>(wanted.weight));
        // Texts reach their engines through their metrics and through their layout: both are asked.
        (void)QFontMetricsF(font).height();
        QTextLayout layout(sample, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
    answer_qml_loader();
    const ui_kit::UiAssets assets;
    (void)ui_kit::render_asset(assets, "icons/house.svg", QSize(18, 18), QColor(Qt::black));
    answer_qml_loader();
    (void)ui_kit::render_asset(assets, ui_kit::mascot::busts().front().path, QSize(), std::nullopt);
}

platform::tray::TrayLabels tray_labels() {
    return {QStringLiteral("Tavix"), ui_kit::i18n::t_args("tray.show", {{"app", QStringLiteral("Tavix")}}),
            ui_kit::i18n::t("tray.quit")};
}

}  // namespace
MainWindow::MainWindow(LaunchState state, QObject* parent) : QObject(parent), state_(std::move(state)) {}

MainWindow::~MainWindow() = default;

base::Result<void> MainWindow::open() {
    // The Shell owns every model and view; the window only hosts its root.
    app::shell::ShellStart start{
        .options = state_.options,
        .folders = state_.folders,
        .settings = state_.settings,
        .started = state_.start,
        .launch_links = std::move(state_.launch_links),
        .crash_upload_endpoint = feature_crash_reports::crash_upload_endpoint(TAVIX_CRASH_UPLOAD_ENDPOINT)};
    start.api_config = feature_account::api_config();
    if (start.api_config) {
        start.api_source_factory = api_source_factory(*start.api_config);
        start.wait_for_source_threads = [](std::chrono::milliseconds limit) {
            (void)core_guilds_api::wait_for_refresh_threads(std::chrono::steady_clock::now() + limit);
        };
    }
    start.make_sound_handle = [] {
        return platform::sound::start_sound_thread(std::make_shared<platform::sound::PulseOutput>());
    };
    // First of all, so a stored login is read back and confirmed while the window is made.
    app::shell::Shell::make_account(start, this);

    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    ui_kit::install_asset_images(*engine_);
    feature_room::ui::install_preview_images(*engine_);
    // The QML loader thread reads the window's documents and the modules they import while this
    // thread asks for the system's settings, registers the catalogs and the fonts and pays the first
    // screen's first-use costs; the load below then waits only for what is left.
    // The window loads the Shell's root and the start page from their files: they are read early too.
    const QQmlComponent early_read(engine_.get(), state_.window_qml, QQmlComponent::Asynchronous);
    const QQmlComponent early_root(engine_.get(),
                                   QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Shell/qml/ShellRoot.qml")),
                                   QQmlComponent::Asynchronous);
    const QQmlComponent early_page(engine_.get(),
                                   QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Messages/qml/MessagesPage.qml")),
                                   QQmlComponent::Asynchronous);

    animations_ = ui_kit::PortalAnimations::follow(QDBusConnection::sessionBus());
    answer_qml_loader();
    ui_kit::i18n::install(
        app::shell::Shell::resolve_language(state_.settings.locale, QLocale::system().uiLanguages()));
    answer_qml_loader();
    if (auto fonts = ui_kit::register_embedded_fonts(); !fonts) {
        base::fatal("the embedded fonts do not load: " + fonts.error().display());
    }
    answer_qml_loader();
    if (auto installed = ui_kit::theme::install(ui_kit::read_embedded_design_tokens()); !installed) {
        return std::unexpected(installed.error().context("installing the theme"));
    }

    pay_first_screen_costs();
    engine_->load(state_.window_qml);
    if (engine_->rootObjects().isEmpty())
        return std::unexpected(base::Error("the window's QML did not load"));
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().front());
    if (!window_) return std::unexpected(base::Error("the window's QML root is not a window"));
    std::optional<Display> display;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        display = Display{screen->geometry(), screen->availableGeometry()};
    }
    window_->setMinimumSize(
        QSize(static_cast<int>(kMinimumWindowWidth), static_cast<int>(kMinimumWindowHeight)));
    window_->setGeometry(window_bounds(state_.options.window_size, display).toRect());
    // Outside benchmark runs the tray comes first: a hidden start needs it.
    bool tray_available = false;
    if (!state_.options.bench) {
        const auto labels = tray_labels();
        const QPointer<MainWindow> self(this);
        auto tray = platform::tray::TrayHandle::create(
            platform::tray::system_tray_facility(), labels, [self](platform::tray::TrayEvent event) {
                if (event == platform::tray::TrayEvent::Quit) {
                    quit_application();
                } else if (self && self->window_) {
                    platform::tray::window_operations(self->window_)->show_main_window();
                }
            });
        if (tray) {
            tray_ = std::move(*tray);
            tray_available = true;
        } else {
            platform::log::warn("tavix::tray", "no tray icon: " + tray.error().display());
        }
    }

    if (tray_) {
        // A language change gives the tray's menu and tooltip the new texts.
        start.relabel_tray = [self = QPointer<MainWindow>(this)] {
            if (self && self->tray_) self->tray_->set_tooltip(tray_labels());
        };
    }
    auto operations = platform::tray::window_operations(window_);
    auto* shell = new app::shell::Shell(std::move(start), tray_available, window_, window_);
    shell_ = shell;
    shell->set_window_operations(operations);
    app::shell::ToastList::of(*window_).set_system_notifier(std::make_shared<DesktopNotifier>());
    shell->listen_to_launch_links();
    // This launch's own links are opened before the window is first shown, so its first frame is
    // already their page rather than the default channel.
    const platform::instance::LaunchLinks& links = state_.options.links;
    if (!links.empty()) shell->open_links(links);
    shell->start_test_hooks(state_.options);

    const QPointer<app::shell::Shell> weak_shell(shell);
    // At the ask, not once the event loop has wound down: reads on other threads take no further step.
    when_quit_is_asked(shell, [shell] { shell->begin_quit(); });
    window_->installEventFilter(new CloseRequest(
        tray_available,
        [weak_shell]() -> std::optional<bool> {
            if (!weak_shell) return std::nullopt;
            return weak_shell->settings().close_to_tray;
        },
        operations, window_));

    auto* actions = new Actions(window_);
    actions->set_handler("tavix::Quit", [] { quit_application(); });
    const auto open_settings = [weak_shell, operations] {
        operations->show_main_window();
        if (weak_shell) weak_shell->navigate(app::shell::CenterView::Settings);
    };
    actions->set_handler("tavix::About", open_settings);
    actions->set_handler("tavix::OpenSettings", open_settings);
    actions->add_listener("shell", "tavix::ToggleHud", [weak_shell] {
        if (weak_shell) weak_shell->toggle_performance_hud();
    });
    actions->add_listener("shell", "tavix::OpenPalette", [weak_shell] {
        if (weak_shell) weak_shell->open_palette();
    });
    actions->add_listener("shell", "tavix::Minimize", [weak_shell] {
        if (weak_shell) weak_shell->minimize();
    });
    actions->add_listener("shell", "tavix::Zoom", [weak_shell] {
        if (weak_shell) weak_shell->zoom();
    });
    actions->add_listener("navigation", "tavix::CloseNavigation", [weak_shell] {
        if (weak_shell) weak_shell->close_navigation();
    });
    qApp->installEventFilter(new BindingsOverTextFields(window_));

    window_->setProperty("actions", QVariant::fromValue(static_cast<QObject*>(actions)));
    window_->setProperty(
        "dialogs", QVariant::fromValue(static_cast<QObject*>(&ui_kit::dialogs::DialogStack::of(*window_))));
    window_->setProperty("shell", QVariant::fromValue(static_cast<QObject*>(shell)));

    // From before the first frame, so that frame is in the journal.
    if (state_.options.bench) {
        const platform::LaunchOptions& options = state_.options;
        bench_run_ = bench::start(
            {.scenario = *options.bench,
             .out = options.out.value_or(std::filesystem::path()),
             .seconds = options.seconds,
             .speed_px_per_s = options.speed},
            {.app_version = std::string(platform::kAppVersion), .framework = platform::ui_framework_text()},
            state_.start, shell->message_rows(), std::make_shared<bench::QuickFrameWindow>(*window_));
    }

    // Hidden only when the tray can bring the window back, and a link asks for the window anyway.
    if (!(state_.options.minimized && tray_available) || !links.empty()) {
        window_->show();
        // A benchmark's window is measured in front, also where no window manager brings it there.
        if (state_.options.bench) window_->requestActivate();
        bench::request_extra_frame(*window_);
    }
    return {};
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
