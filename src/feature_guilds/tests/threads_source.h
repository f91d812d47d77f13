/*
 * Lets a test decide when background work runs and what the message source then answers. The test
 * queues answers in ThreadsSource and hands it, with a HeldExecutor, to the object under test;
 * running a held job that calls threads uses up the next answer. The free functions build the
 * activities and the error to queue.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "core_guilds/source.h"
#include "framework/executor.h"
#include "framework/main_thread.h"

namespace feature_guilds::testing {

using core_guilds::ThreadActivity;
using core_guilds::ThreadActivityKind;
using Activities = std::vector<ThreadActivity>;
using Answer = core_guilds::SourceResult<Activities>;

// Keeps every posted job until the test runs the one it picks.
class HeldExecutor final : public framework::Executor {
public:
    void post(framework::Job job) override { jobs.push_back(std::move(job)); }
    // The job is moved out and erased before it is called, since it may post another and so change
    // the vector under it. Later jobs move down one place: after run(0), the former job 1 is
    // run(0) too. An index past the end throws from at(). Draining the main thread afterwards lets
    // work the job queued there finish before the test goes on.
    void run(std::size_t index) {
        auto job = std::move(jobs.at(index));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
        ASSERT_TRUE(framework::run_until_idle());
    }
    std::vector<framework::Job> jobs;
};

// Answers `threads` from a queue of answers, one per call, in call order.
class ThreadsSource final : public core_guilds::MessageSource {
public:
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
        return {};
    }
    std::optional<std::chrono::milliseconds> poll_interval() override { return std::nullopt; }
    // Answers follow the order of calls, not of posting: if job 1 runs before job 0, it gets the
    // first answer. Once the queue is empty, each call succeeds with no activities rather than
    // failing.
    Answer threads() override {
        std::lock_guard lock(mutex);
        if (answers.empty()) return Activities{};
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    // Held only inside threads, so a test that pushes to answers directly must do so while no
    // other thread can be calling it.
    std::mutex mutex;
    std::deque<Answer> answers;
};

inline ThreadActivity unread(const char* server, const char* channel, std::uint32_t count,
                             const char* text = "hi") {
    return {core_guilds::ServerId(server),
            core_guilds::ChannelId(channel),
            {ThreadActivityKind::UnreadChannel{count}},
            text,
            std::nullopt,
            std::nullopt};
}
inline ThreadActivity thread(const char* server, const char* channel, const char* root,
                             std::uint32_t replies) {
    return {core_guilds::ServerId(server),
            core_guilds::ChannelId(channel),
            {ThreadActivityKind::Thread{replies, core_guilds::MessageId(root)}},
            "root text",
            std::nullopt,
            std::nullopt};
}
// Pass std::nullopt as author for a mention whose author is unknown; the field then stays empty.
inline ThreadActivity mention(const char* server, const char* channel, const char* message,
                              std::optional<const char*> author) {
    ThreadActivity out{core_guilds::ServerId(server),
                       core_guilds::ChannelId(channel),
                       {ThreadActivityKind::Mention{core_guilds::MessageId(message)}},
                       "@ana look",
                       std::nullopt,
                       std::nullopt};
    if (author) out.author = core_guilds::PersonId(*author);
    return out;
}

// Queued among the answers, this makes a single threads call fail; the next call takes whatever
// follows it.
inline Answer failure() {
    return std::unexpected(core_guilds::SourceError::unreachable("down"));
}

}  // namespace feature_guilds::testing
