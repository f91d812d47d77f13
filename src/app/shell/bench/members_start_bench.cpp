// A start of the Shell in its window, over the example source and over the same world with two of its
// servers grown to 20,000 members each: from nothing until the rail's model holds the servers and a
// frame with them has been drawn. Then the quit: the window hidden and everything torn down, as the
// program does once its event loop ends. "Time" is the wall clock's (the Shell reads the servers on
// its own pool); CPU time is the GUI thread's, which here also draws (the software renderer).
// The example source's headers come before any Qt header: they name a function `emit`.
#include "app/shell/shell_qml_plugins.h"
#include "core_guilds/example_data.h"
#include "core_guilds/example_source.h"

#include <benchmark/benchmark.h>

#include <QtQml/qqmlextensionplugin.h>

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/shell.h"
#include "framework/main_thread.h"
#include "framework/update.h"
#include "test_support/temp_dir.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"

namespace {

constexpr int kMembers = 20'000;
constexpr std::size_t kGrownServers = 2;

class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// What the program installs before its window, once: no start measured here pays it.
bool install_theme() {
    ui_kit::i18n::install(core_i18n::Language::PtBr);
    ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
    return ui_kit::register_embedded_fonts().has_value() &&
           ui_kit::theme::install(ui_kit::read_embedded_design_tokens()).has_value();
}

std::shared_ptr<core_guilds::Source> example_world() {
    auto source = core_guilds::build_example_data();
    source->set_room_script(true);
    return source;
}

// The example's people, servers and messages, its first two servers given made-up members up to
// `kMembers`.
std::shared_ptr<core_guilds::Source> two_large_servers() {
    const auto example = core_guilds::build_example_data();
    core_guilds::Snapshot world = *example->snapshot();
    auto locked = std::make_shared<core_guilds::LockedExampleState>();
    core_guilds::ExampleState& state = locked->state;
    for (const core_guilds::Server& server : world.servers) {
        for (const core_guilds::Channel& channel : server.channels) {
            if (auto page = example->messages(server.id, channel.id)) {
                state.messages[{server.id, channel.id}] = std::move(*page);
            }
        }
    }
    for (std::size_t s = 0; s < kGrownServers && s < world.servers.size(); ++s) {
        core_guilds::Server& server = world.servers[s];
        for (int i = static_cast<int>(server.members.size()); i < kMembers; ++i) {
            const std::string id = server.id.text() + "-gen-" + std::to_string(i);
            world.people.emplace_back(id, "Pessoa " + std::to_string(i) + " de " + server.name);
            server.members.emplace_back(id);
        }
    }
    state.people = world.people.items();
    state.servers = std::move(world.servers);
    state.me = world.me;
    state.still = true;
    return std::make_shared<core_guilds::ExampleSource>(std::move(locked));
}

// Runs the event loop until `done` holds; false after a minute without.
bool run_until(const std::function<bool()>& done) {
    QTimer tick;  // wakes the loop where nothing else would
    tick.start(10);
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The Shell, its root in its window and the engine, over one world.
class Program {
public:
    explicit Program(std::shared_ptr<core_guilds::Source> source) : servers_(server_count(*source)) {
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1280, 800);
        QObject::connect(window_.get(), &QQuickWindow::beforeSynchronizing,
                         [this] { rail_in_frame_ = rail_ready(); });
        QObject::connect(window_.get(), &QQuickWindow::frameSwapped,
                         [this] { rail_drawn_ = rail_drawn_ || rail_in_frame_; });
        app::shell::ShellStart start;
        start.folders = platform::Folders::under(home_.path());
        start.silent = true;
        start.room_script = false;
        start.read_login_item = [] { return base::Result<bool>(false); };
        start.write_login_item = [](bool) { return base::Result<void>(); };
        start.open_url = [](const std::string&) { return true; };
        start.example_override = std::move(source);
        framework::update([&] {
            shell_ = std::make_unique<app::shell::Shell>(std::move(start), false, window_.get(), nullptr);
        });
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ui_kit::install_asset_images(*engine_);
        QQmlComponent component(engine_.get(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Shell/qml/ShellRoot.qml")));
        root_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{"shell", QVariant::fromValue(static_cast<QObject*>(shell_.get()))}})));
        if (!root_) {
            error_ = component.errorString().toStdString();
            return;
        }
        root_->setParentItem(window_->contentItem());
        root_->setSize(window_->size());
        rail_ =
            shell_->property("railView").value<QObject*>()->property("servers").value<QAbstractItemModel*>();
        window_->show();
    }

    // Until a frame with every server in the rail has been drawn; false with `error` set when none is.
    bool wait_for_rail() {
        if (!error_.empty()) return false;
        if (run_until([this] { return rail_drawn_; })) return true;
        error_ = "the rail was not drawn with its " + std::to_string(servers_) + " servers within a minute";
        return false;
    }

    // What the program's quit does once its loop ends: the window hidden, then the root, the Shell (its
    // pools and threads), the window and the engine gone, and what they left queued run.
    void quit() {
        window_->hide();
        root_.reset();
        shell_.reset();
        window_.reset();
        engine_.reset();
        framework::run_until_idle(1000);
    }

    [[nodiscard]] const std::string& error() const { return error_; }

private:
    static int server_count(core_guilds::Source& source) {
        const auto snapshot = source.snapshot();
        return snapshot ? static_cast<int>(snapshot->servers.size()) : 0;
    }
    [[nodiscard]] bool rail_ready() const { return rail_ != nullptr && rail_->rowCount() == servers_; }

    int servers_;
    test_support::TempDir home_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<app::shell::Shell> shell_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickItem> root_;
    QAbstractItemModel* rail_ = nullptr;
    bool rail_in_frame_ = false;
    bool rail_drawn_ = false;
    std::string error_;
};

using World = std::shared_ptr<core_guilds::Source> (*)();

void MembersShellStart(benchmark::State& state, World world) {
    for (auto _ : state) {
        state.PauseTiming();
        auto source = world();
        state.ResumeTiming();
        auto program = std::make_unique<Program>(std::move(source));
        if (!program->wait_for_rail()) state.SkipWithError(program->error().c_str());
        state.PauseTiming();
        program->quit();
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(MembersShellStart, example, &example_world)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MembersShellStart, two_large_servers, &two_large_servers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void MembersShellQuit(benchmark::State& state, World world) {
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(world());
        if (!program->wait_for_rail()) state.SkipWithError(program->error().c_str());
        state.ResumeTiming();
        program->quit();
        program.reset();
    }
}
BENCHMARK_CAPTURE(MembersShellQuit, example, &example_world)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MembersShellQuit, two_large_servers, &two_large_servers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    if (!install_theme()) return 1;
    // One start and quit first, untimed: the first of the process pays what any start here would pay
    // only once (reading the QML modules' code, the first font engines), and would weigh on whichever
    // world came first.
    {
        Program warm(example_world());
        if (!warm.wait_for_rail()) {
            std::fprintf(stderr, "%s\n", warm.error().c_str());
            return 1;
        }
        warm.quit();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
