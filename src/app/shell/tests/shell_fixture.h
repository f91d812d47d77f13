#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "app/shell/tests/sent_sounds.h"
#include "core_guilds/source.h"
#include "feature_account/testing/fake_keychain.h"
#include "feature_updates/tests/fake_release.h"
#include "framework/executor.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "platform/sound/sound_handle.h"
#include "test_support/fake_time.h"
#include "test_support/manual_executor.h"
#include "test_support/temp_dir.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace app::shell::testing {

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

// A guild source that answers from a set snapshot, hands its listener to the
// test and writes down every call. Its calls run when the test runs the
// executors, so the test decides when each completes.
class FakeSource final : public core_guilds::Source {
public:
    core_guilds::SourceResult<core_guilds::Snapshot> snapshot() override {
        wait_while_reads_hang();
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
    core_guilds::SourceResult<void> join_room(const core_guilds::ServerId& server,
                                              const core_guilds::RoomId& room) override {
        return record("join_room(" + server.text() + "," + room.text() + ")");
    }
    core_guilds::SourceResult<void> leave_room() override { return record("leave_room"); }
    core_guilds::SourceResult<void> set_microphone(bool on) override {
        microphone = on;
        return record(on ? "set_microphone(true)" : "set_microphone(false)");
    }
    core_guilds::SourceResult<void> set_audio(bool on) override {
        return record(on ? "set_audio(true)" : "set_audio(false)");
    }
    core_guilds::SourceResult<void> set_live(bool live) override {
        return record(live ? "set_live(true)" : "set_live(false)");
    }
    core_guilds::SourceResult<void> mark_read(const core_guilds::ServerId& server,
                                              const core_guilds::ChannelId& channel) override {
        wait_while_reads_hang();
        std::lock_guard lock(mutex);
        read_marks.emplace_back(server, channel);
        return next_answer();
    }
    core_guilds::SourceResult<std::vector<core_guilds::Message>> messages(
        const core_guilds::ServerId&, const core_guilds::ChannelId& channel) override {
        wait_while_reads_hang();
        std::lock_guard lock(mutex);
        const auto page = pages.find(channel.text());
        return page == pages.end() ? std::vector<core_guilds::Message>{} : page->second;
    }
    core_guilds::SourceResult<core_guilds::Message> send_message(
        const core_guilds::ServerId&, const core_guilds::ChannelId&,
        const core_guilds::NewMessage& message) override {
        std::lock_guard lock(mutex);
        sent.push_back(message.text);
        if (!accept_sends) return std::unexpected(core_guilds::SourceError::unreachable("sending"));
        const auto author = data ? data->me.value_or(core_guilds::PersonId()) : core_guilds::PersonId();
        return core_guilds::Message("stored-" + std::to_string(sent.size()), author.text(), "10:00",
                                    message.text);
    }
    core_guilds::SourceResult<void> react(const core_guilds::ServerId&, const core_guilds::ChannelId&,
                                          const core_guilds::MessageId& message, std::string_view key,
                                          bool) override {
        std::lock_guard lock(mutex);
        reactions.push_back(message.text() + "/" + std::string(key));
        return answer;
    }
    std::optional<std::chrono::milliseconds> poll_interval() override { return std::nullopt; }
    core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> threads() override {
        wait_while_reads_hang();
        return std::vector<core_guilds::ThreadActivity>{};
    }

    // From now on every read (servers, messages, "For you", read marks) hangs until `release_reads`.
    void hang_reads() {
        std::lock_guard lock(gate_mutex);
        reads_hang = true;
    }
    void release_reads() {
        {
            std::lock_guard lock(gate_mutex);
            reads_hang = false;
        }
        gate.notify_all();
    }
    [[nodiscard]] int hung_reads() {
        std::lock_guard lock(gate_mutex);
        return waiting_reads;
    }

    std::mutex mutex;
    core_guilds::SourceResult<core_guilds::Snapshot> data = core_guilds::Snapshot{};
    // Answers for the next calls, oldest first; `answer` once they are used up.
    std::deque<core_guilds::SourceResult<void>> answers;
    core_guilds::SourceResult<void> answer;
    std::vector<std::string> calls;  // every call but reads and read marks, in call order
    std::optional<bool> microphone;  // the last microphone state asked for
    core_guilds::Listener listener;
    int subscribe_calls = 0;
    int snapshot_calls = 0;
    std::vector<core_guilds::ChannelKey> read_marks;
    std::map<std::string, std::vector<core_guilds::Message>> pages;  // by channel id
    bool accept_sends = true;
    std::vector<std::string> sent;       // the text of every send asked for
    std::vector<std::string> reactions;  // "message/key" of every reaction asked for

private:
    void wait_while_reads_hang() {
        std::unique_lock lock(gate_mutex);
        ++waiting_reads;
        gate.wait(lock, [this] { return !reads_hang; });
        --waiting_reads;
    }

    core_guilds::SourceResult<void> record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
        return next_answer();
    }
    core_guilds::SourceResult<void> next_answer() {
        if (answers.empty()) return answer;
        auto next = std::move(answers.front());
        answers.pop_front();
        return next;
    }

    std::mutex gate_mutex;
    std::condition_variable gate;
    bool reads_hang = false;
    int waiting_reads = 0;
};

// Stands in for a pool of several threads: runs the newest job first, as a
// pool may finish a later call before an earlier one.
class PoolStandIn final : public framework::Executor {
public:
    void post(framework::Job job) override { jobs_.push_back(std::move(job)); }
    void run_all() {
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.back());
            jobs_.pop_back();
            job();
        }
    }
    [[nodiscard]] std::size_t pending() const { return jobs_.size(); }

private:
    std::deque<framework::Job> jobs_;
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
        s.make_sound_handle = [queue = sounds->queue] { return platform::sound::SoundHandle::over(queue); };
        s.background = background;
        s.writes = background;
        s.lane = lane;
        s.clock = &time;
        s.timers = &time;
        s.caret_timers = &caret_time;
        s.read_login_item = [] { return base::Result<bool>(false); };
        s.example_override = source;
        s.release_checker = release_checker;
        s.quit = [this] { ++quits; };
        s.keychain = keychain;
        s.open_url = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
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
            lane->run_all();
            ASSERT_TRUE(framework::run_until_idle());
            if (background->pending() == 0 && lane->pending() == 0 && framework::pending_main_jobs() == 0) {
                return;
            }
        }
        FAIL() << "the shell never settled";
    }

    template <typename Body>
    void in_update(Body body) {
        framework::update(body);
        settle();
    }

    void intent(core_guilds::Intent request) {
        in_update([&] { shell->handle_intent(request); });
    }
    void join(const char* server = "s1", const char* room = "r1") {
        intent(core_guilds::Intent::JoinRoom{core_guilds::ServerId(server), core_guilds::RoomId(room)});
    }
    // The countdown to stream the main demo display, started as a person would: the sheet, the pick, confirm.
    void count_down() {
        in_update([&] { shell->transmit().open_sheet(window.get()); });
        in_update([&] {
            shell->transmit().select_source("tela-1");
            shell->transmit().confirm();
        });
    }
    // Streams the main demo display once the countdown has run.
    void go_live() {
        count_down();
        time.advance(std::chrono::seconds(3));
        settle();
    }
    void pause_or_resume(bool resume) {
        in_update([&] { shell->transmit().pause_or_resume(resume); });
    }
    void push(core_guilds::SourceEvent event) {
        source->listener(std::move(event));
        settle();
    }
    [[nodiscard]] std::vector<std::string> played() {
        std::vector<std::string> ids;
        for (const auto& [id, side] : sounds->heard()) ids.push_back(id);
        return ids;
    }
    [[nodiscard]] std::vector<QString> toast_texts() const {
        std::vector<QString> texts;
        for (const auto& toast : shell->toast_list().toasts()) texts.push_back(toast.message);
        return texts;
    }

    // A usable sign-in configuration whose issuer and API nobody answers.
    static feature_account::ApiConfig usable_config() {
        return {"http://127.0.0.1:9", "http://127.0.0.1:9/v1/storefront", "tavix"};
    }
    // Sign-in configured, a login stored: each sign-in attaches the next of `api_sources`.
    ShellStart api_start(const feature_account::ApiConfig& config = usable_config()) {
        keychain = std::make_shared<feature_account::testing::FakeKeychain>();
        keychain->entries[config.issuer + "/oauth#tavix"] = {"tavix", "rt-stored"};
        auto s = start();
        s.api_config = config;
        s.api_source_factory =
            [this](std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& name,
                   std::shared_ptr<core_guilds_api::VoiceEngine>) -> std::shared_ptr<core_guilds::Source> {
            providers.push_back(std::move(provider));
            factory_names.push_back(name);
            if (api_sources.empty()) return nullptr;
            auto next = api_sources.front();
            api_sources.pop_front();
            return next;
        };
        return s;
    }
    // A Shell with sign-in whose stored login came back as a session; the tests drive the account's
    // state from signed out (the login's confirmation failed, as nobody answers).
    void make_api_shell(const feature_account::ApiConfig& config = usable_config()) {
        make_shell(1200, api_start(config), false);
        settle();
        ASSERT_TRUE(shell->account().has_session());
        set_account(feature_account::AccountState::SignedOut{});
    }
    // Runs main-thread jobs and the fakes' executors until `done` holds; for results of real threads.
    template <typename Done>
    void wait_until(Done done) {
        QTimer tick;
        tick.start(10);
        for (int round = 0; round < 1000 && !done(); ++round) {
            settle();
            if (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ASSERT_TRUE(done());
    }
    // Changes the account's state without running the calls it starts.
    void set_account(feature_account::AccountState::Value state) {
        framework::update(
            [&] { shell->account().set_state(feature_account::AccountState{std::move(state)}); });
        ASSERT_TRUE(framework::run_until_idle());
    }
    static feature_account::AccountState::Value signed_in() {
        return feature_account::AccountState::SignedIn{"Ana Souza", "ana@example.com"};
    }

    test_support::TempDir temp;
    test_support::FakeTime time;
    // The wait after which the carets stop blinking, apart from the UI clock.
    test_support::FakeTime caret_time;
    std::shared_ptr<FakeSource> source;
    std::shared_ptr<SentSounds> sounds = std::make_shared<SentSounds>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<PoolStandIn> background = std::make_shared<PoolStandIn>();
    std::shared_ptr<test_support::ManualExecutor> lane = std::make_shared<test_support::ManualExecutor>();
    std::deque<std::shared_ptr<FakeSource>> api_sources;
    // What each sign-in handed the factory.
    std::vector<std::unique_ptr<core_guilds_api::BackendProvider>> providers;
    std::vector<std::string> factory_names;
    std::shared_ptr<feature_updates::testing::FakeReleaseChecker> release_checker =
        std::make_shared<feature_updates::testing::FakeReleaseChecker>();
    int quits = 0;
    std::shared_ptr<feature_account::testing::FakeKeychain> keychain =
        std::make_shared<feature_account::testing::FakeKeychain>();
    std::vector<std::string> opened;  // every URL the browser was asked to open
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<Shell> shell;
};

}  // namespace app::shell::testing
