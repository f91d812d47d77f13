/*
 * Sets up a MessagesView over a fake message source so that tests decide when each source call
 * runs and what it answers. The view posts its calls to HeldCalls, which keeps them until
 * complete() runs one; the job then asks FakeSource, and the result reaches the view as the main
 * thread is drained. FakeSource reads its pages and flags at that moment, so a test may still
 * change them after the call was posted. The clock is the test's too, so a refresh comes due when
 * the test advances it.
 */
#pragma once

#include <gmock/gmock.h>

#include <QAbstractItemModelTester>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core_guilds/guilds.h"
#include "core_guilds/source.h"
#include "feature_messages/conversation.h"
#include "feature_messages/messages_view.h"
#include "feature_messages/tests/rows.h"
#include "framework/executor.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages::testing {

// Source calls that wait until the test completes them, in any order it likes.
class HeldCalls final : public framework::Executor {
public:
    void post(framework::Job job) override { jobs_.push_back(std::move(job)); }
    [[nodiscard]] std::size_t pending() const { return jobs_.size(); }
    // Runs the call posted `index`-th among those still waiting, then hands its result to the view.
    void complete(std::size_t index = 0) {
        ASSERT_LT(index, jobs_.size());
        // Taken out of the queue before it runs, so a call it posts cannot disturb the entry being
        // run. Later calls move up: after complete(0), the old 1 is 0.
        auto job = std::move(jobs_[index]);
        jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
        job();
        ASSERT_TRUE(framework::run_until_idle(1000));
    }
    void complete_all() {
        while (!jobs_.empty()) complete(0);
    }

private:
    std::deque<framework::Job> jobs_;
};

// A message source that answers with what the test put in it at the moment a call completes.
class FakeSource final : public core_guilds::MessageSource {
public:
    // By channel id. A channel without an entry answers with an empty page, and an unexpected
    // value makes its load fail.
    std::map<std::string, core_guilds::SourceResult<std::vector<core_guilds::Message>>> pages;
    bool fail_sends = false;
    bool fail_reacts = false;
    std::optional<std::chrono::milliseconds> interval;
    std::vector<std::string> message_calls;  // channel ids
    std::vector<core_guilds::NewMessage> sent;
    std::vector<std::pair<std::string, bool>> reacts;  // "message/key", on
    // Counts successful sends only and numbers their ids, so the first success is s1 however many
    // attempts failed before it.
    int stored = 0;

    core_guilds::SourceResult<std::vector<core_guilds::Message>> messages(
        const core_guilds::ServerId&, const core_guilds::ChannelId& channel) override {
        message_calls.push_back(channel.text());
        const auto page = pages.find(channel.text());
        if (page == pages.end()) return std::vector<core_guilds::Message>{};
        return page->second;
    }
    core_guilds::SourceResult<core_guilds::Message> send_message(
        const core_guilds::ServerId&, const core_guilds::ChannelId&,
        const core_guilds::NewMessage& message) override {
        // Recorded ahead of the failure check, so sent also holds the attempts that failed.
        sent.push_back(message);
        if (fail_sends) return std::unexpected(core_guilds::SourceError::unreachable("down"));
        core_guilds::Message m("s" + std::to_string(++stored), "me", "10:05", message.text);
        m.reply_to = message.reply_to;
        return m;
    }
    core_guilds::SourceResult<void> react(const core_guilds::ServerId&, const core_guilds::ChannelId&,
                                          const core_guilds::MessageId& message, std::string_view key,
                                          bool on) override {
        reacts.emplace_back(message.text() + "/" + std::string(key), on);
        if (fail_reacts) return std::unexpected(core_guilds::SourceError::refused("no"));
        return {};
    }
    std::optional<std::chrono::milliseconds> poll_interval() override { return interval; }
    core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> threads() override { return {}; }
};

inline core_guilds::Snapshot people_snapshot() {
    core_guilds::Snapshot snapshot;
    snapshot.people = {{"me", "Maria Silva"}, {"ana", "Ana Souza"}, {"bruno", "Bruno Lima"}};
    snapshot.me = core_guilds::PersonId("me");
    core_guilds::Server server("s1", "Praça", "PR");
    server.channels = {core_guilds::Channel("geral", "Conversa livre"), core_guilds::Channel("outro", "")};
    snapshot.servers = {server};
    return snapshot;
}

// A model that breaks the item model rules ends the test program at once instead of logging a
// warning.
inline constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// A view over the fake source, with held calls, a hand-turned clock and a fixed today.
class ViewTest : public ::testing::Test {
protected:
    ViewTest() {
        ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
        guilds = new core_guilds::Guilds();
        guilds->apply(core_guilds::SourceEvent::Snapshot{people_snapshot()});
        source = std::make_shared<FakeSource>();
        calls = std::make_shared<HeldCalls>();
        make_view();
    }
    ~ViewTest() override {
        // The testers watch models obtained from the view, and the view holds a handle to guilds,
        // so they go in this order.
        channel_tester.reset();
        thread_tester.reset();
        delete view;
        delete guilds;
    }

    // May be called again in a test: the old view goes, while guilds, source and calls stay, and
    // events starts empty for the new one.
    void make_view(QWindow* window = nullptr, bool first_load_at_once = false) {
        channel_tester.reset();
        thread_tester.reset();
        delete view;
        view = new MessagesView(
            framework::Handle<core_guilds::Guilds>(guilds), source, window,
            MessagesServices{calls, &time, [this] { return today; }, nullptr, first_load_at_once}, nullptr);
        channel_tester = std::make_unique<QAbstractItemModelTester>(view->messages_model(), kFatal);
        thread_tester = std::make_unique<QAbstractItemModelTester>(view->thread_model(), kFatal);
        events.clear();
        subscription = framework::subscribe<MessagesEvent>(
            *view, [this](const MessagesEvent& event) { events.push_back(event); });
    }

    // Opens `channel` of server s1 and completes its first load.
    void open_loaded(const std::string& channel, std::vector<core_guilds::Message> page) {
        source->pages[channel] = std::move(page);
        framework::update(
            [&] { view->open_channel(core_guilds::ServerId("s1"), core_guilds::ChannelId(channel)); });
        // Completes the newest call, the load just posted. Sends still held from an earlier
        // channel keep their place in front of it.
        calls->complete(calls->pending() - 1);
    }

    // Runs the change inside an update and then drains the main thread, so rows and events can be
    // checked on the next line. Source calls stay held.
    template <typename Body>
    void act(Body body) {
        framework::update(body);
        ASSERT_TRUE(framework::run_until_idle(1000));
    }

    [[nodiscard]] std::vector<std::string> shown() const { return ids_of(view->rows()); }
    [[nodiscard]] const core_guilds::Message& row(const std::string& id) const {
        // Returned for an id that is not found, so a check on text or author fails instead of
        // reading through null; static because the caller gets a reference.
        static const core_guilds::Message missing("missing", "", "", "");
        const auto* found = conversation::find_message(view->rows(), core_guilds::MessageId(id));
        return found ? *found : missing;
    }

    CalendarDay today{2026, 3, 7};
    test_support::FakeTime time;
    core_guilds::Guilds* guilds = nullptr;
    std::shared_ptr<FakeSource> source;
    std::shared_ptr<HeldCalls> calls;
    MessagesView* view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> channel_tester;
    std::unique_ptr<QAbstractItemModelTester> thread_tester;
    std::vector<MessagesEvent> events;
    framework::Subscription subscription;
};

}  // namespace feature_messages::testing
