#pragma once

#include <gtest/gtest.h>

#include <QQuickWindow>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "core_guilds/source.h"
#include "framework/executor.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "test_support/temp_dir.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace app::shell::testing {

class RecordingSoundOutput final : public sound_pack::SoundOutput {
public:
    void play(std::string_view id, sound_pack::Side side) override { played.emplace_back(id, side); }
    std::vector<std::pair<std::string, sound_pack::Side>> played;
};

class RecordingNotifier final : public SystemNotifier {
public:
    void notify(const std::optional<QString>& title, const QString& message) override {
        sent.emplace_back(title.value_or(QString()), message);
    }
    std::vector<std::pair<QString, QString>> sent;
};

class StillAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// A guild source that answers from a set snapshot and hands its listener to the test.
class FakeSource final : public core_guilds::Source {
public:
    core_guilds::SourceResult<core_guilds::Snapshot> snapshot() override {
        std::lock_guard lock(mutex);
        ++snapshot_calls;
        return data;
    }
    core_guilds::Subscription subscribe(core_guilds::Listener new_listener) override {
        std::lock_guard lock(mutex);
        ++subscribe_calls;
        listener = std::move(new_listener);
        return {};
    }
    core_guilds::SourceResult<void> join_room(const core_guilds::ServerId&,
                                              const core_guilds::RoomId&) override {
        return answer;
    }
    core_guilds::SourceResult<void> leave_room() override { return answer; }
    core_guilds::SourceResult<void> set_microphone(bool) override { return answer; }
    core_guilds::SourceResult<void> set_audio(bool) override { return answer; }
    core_guilds::SourceResult<void> set_live(bool) override { return answer; }
    core_guilds::SourceResult<void> mark_read(const core_guilds::ServerId& server,
                                              const core_guilds::ChannelId& channel) override {
        std::lock_guard lock(mutex);
        read_marks.emplace_back(server, channel);
        return answer;
    }
    core_guilds::SourceResult<std::vector<core_guilds::Message>> messages(
        const core_guilds::ServerId&, const core_guilds::ChannelId&) override {
        return std::vector<core_guilds::Message>{};
    }
    core_guilds::SourceResult<core_guilds::Message> send_message(const core_guilds::ServerId&,
                                                                 const core_guilds::ChannelId&,
                                                                 const core_guilds::NewMessage&) override {
        return std::unexpected(core_guilds::SourceError::unsupported("sending"));
    }
    core_guilds::SourceResult<void> react(const core_guilds::ServerId&, const core_guilds::ChannelId&,
                                          const core_guilds::MessageId&, std::string_view, bool) override {
        return answer;
    }
    std::optional<std::chrono::milliseconds> poll_interval() override { return std::nullopt; }
    core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> threads() override {
        return std::vector<core_guilds::ThreadActivity>{};
    }

    std::mutex mutex;
    core_guilds::SourceResult<core_guilds::Snapshot> data = core_guilds::Snapshot{};
    core_guilds::SourceResult<void> answer;
    core_guilds::Listener listener;
    int subscribe_calls = 0;
    int snapshot_calls = 0;
    std::vector<core_guilds::ChannelKey> read_marks;
};

// Two servers: s1 with channels a and b, s2 with none.
inline core_guilds::Snapshot two_servers() {
    core_guilds::Snapshot snapshot;
    core_guilds::Server s1("s1", "One", "O");
    s1.channels = {core_guilds::Channel("a", ""), core_guilds::Channel("b", "")};
    s1.rooms = {core_guilds::Room("r1", "Room")};
    snapshot.servers = {s1, core_guilds::Server("s2", "Two", "T")};
    return snapshot;
}

// The kit installed, a window of a chosen width, and a Shell over a fake
// source whose blocking calls wait on a hand-turned executor.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<StillAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        source = std::make_shared<FakeSource>();
        source->data = two_servers();
    }
    void TearDown() override {
        shell.reset();
        window.reset();
        framework::run_until_idle();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    ShellStart start() {
        ShellStart s;
        s.folders = platform::Folders::under(temp.path());
        s.sound_output = sounds;
        s.background = background;
        s.read_login_item = [] { return base::Result<bool>(false); };
        s.example_override = source;
        return s;
    }

    void make_shell(int width = 1200, ShellStart s = {}, bool use_defaults = true) {
        window = std::make_unique<QQuickWindow>();
        window->resize(width, 700);
        ToastList::of(*window).set_system_notifier(notifier);
        framework::update([&] {
            shell =
                std::make_unique<Shell>(use_defaults ? start() : std::move(s), false, window.get(), nullptr);
        });
    }

    // Runs the background calls and their results until nothing is left.
    void settle() {
        for (int round = 0; round < 100; ++round) {
            background->run_all();
            ASSERT_TRUE(framework::run_until_idle());
            if (background->pending() == 0 && framework::pending_main_jobs() == 0) return;
        }
        FAIL() << "the shell never settled";
    }

    template <typename Body>
    void in_update(Body body) {
        framework::update(body);
        settle();
    }

    test_support::TempDir temp;
    std::shared_ptr<FakeSource> source;
    std::shared_ptr<RecordingSoundOutput> sounds = std::make_shared<RecordingSoundOutput>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<framework::ManualExecutor> background = std::make_shared<framework::ManualExecutor>();
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<Shell> shell;
};

}  // namespace app::shell::testing
