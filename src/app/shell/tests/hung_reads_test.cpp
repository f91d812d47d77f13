// A source whose reads hang must not hold the person's sends and reactions:
// the Shell's own pools, real threads, a source that never answers a read.
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/shell/tests/shell_fixture.h"

namespace app::shell::testing {
namespace {

using core_guilds::MessageId;
using core_guilds::SendState;

core_guilds::Snapshot signed_in_snapshot() {
    auto snapshot = two_servers();
    snapshot.people = {{"me", "Maria Silva"}, {"ana", "Ana Souza"}};
    snapshot.me = core_guilds::PersonId("me");
    return snapshot;
}

class HungReadsTest : public ShellTest {
protected:
    void TearDown() override {
        // The pools join their threads on the way out: nothing may still hang then.
        source->release_reads();
        ShellTest::TearDown();
    }

    // Turns the event loop until `done` holds; false after `patience` without it. Real threads
    // answer here, so there is no clock to turn instead.
    template <typename Done>
    bool wait_for(Done done, std::chrono::seconds patience = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            framework::run_until_idle(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    const core_guilds::Message* row(const char* id) const {
        const auto& rows = shell->messages_view().rows();
        const auto it = std::ranges::find(rows, MessageId(id), &core_guilds::Message::id);
        return it == rows.end() ? nullptr : &*it;
    }
};

TEST_F(HungReadsTest, ASendAndAReactionCompleteWhileEveryReadHangs) {
    source->data = signed_in_snapshot();
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    auto s = start();
    s.background = nullptr;  // the Shell's own pools
    s.writes = nullptr;
    s.lane = nullptr;
    make_shell(1200, std::move(s), false);
    auto& view = shell->messages_view();
    ASSERT_TRUE(wait_for([&] { return view.loaded() && row("m1") != nullptr; }));

    source->hang_reads();
    // More hung reads than the read pool has threads: servers reads and a refresh of the channel.
    framework::update([&] {
        for (int read = 0; read < 4; ++read) shell->reload_servers();
        view.refresh();
    });
    ASSERT_TRUE(wait_for([&] { return source->hung_reads() >= 4; }));

    framework::update([&] {
        view.set_channel_draft("oi");
        view.submitChannel();
    });
    EXPECT_TRUE(wait_for([&] { return row("stored-1") != nullptr; })) << "the send waited for a hung read";
    framework::update([&] { view.toggle_reaction(MessageId("m1"), "+1"); });
    EXPECT_TRUE(wait_for([&] {
        std::lock_guard lock(source->mutex);
        return source->reactions == std::vector<std::string>{"m1/+1"};
    })) << "the reaction waited for a hung read";
}

}  // namespace
}  // namespace app::shell::testing
