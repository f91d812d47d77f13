// The real storefront client against the storefront world on loopback: what the world answers decodes,
// what the client writes changes it, and its bearer check and faults reach the source as they should.
#include <gtest/gtest.h>

#include "core_guilds_api/client_backend.h"
#include "core_guilds_api/from_api_error.h"
#include "loopback_world/world.h"

namespace core_guilds_api {
namespace {

using core_guilds::SourceError;
using core_guilds::storefront::client::ClientLimits;
using core_guilds::storefront::client::StorefrontClient;
using namespace std::chrono_literals;

// Short limits so a stalled answer fails quickly; a small cap so an oversized one is cheap to send.
constexpr ClientLimits kLimits{.head_timeout = 2000ms, .body_timeout = 500ms, .max_body_bytes = 256 * 1024};

class WorldTest : public ::testing::Test {
protected:
    [[nodiscard]] StorefrontClient client() const { return StorefrontClient::create(world.issuer(), "tavix-test", kLimits); }
    [[nodiscard]] ClientBackend backend() { return ClientBackend(client().with_token(world.issue_access_token())); }

    loopback_world::World world;
};

TEST_F(WorldTest, TheSeedDecodesThroughTheRealClient) {
    const auto backend = this->backend();
    const auto guilds = backend.list_guilds(std::nullopt);
    ASSERT_TRUE(guilds) << guilds.error().display();
    EXPECT_EQ(guilds->items, (std::vector<GuildItem>{{"g-book"}, {"g-rpg"}, {"g-quiet"}}));

    const auto book = backend.guild("g-book");
    ASSERT_TRUE(book) << book.error().display();
    EXPECT_EQ(book->current_member_id, "c0");
    EXPECT_EQ(book->channels.size(), 10u);
    EXPECT_EQ(book->channels.at(2).unread_count, 5000000000);
    ASSERT_TRUE(backend.voice_states("g-book"));
    EXPECT_FALSE(backend.voice_states("g-rpg")->available);

    const auto messages = backend.messages("g-book", "general", 100, std::nullopt);
    ASSERT_TRUE(messages) << messages.error().display();
    std::vector<std::string> ids;
    for (const auto& m : messages->items) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m8", "m7", "m6", "m5", "m4", "m3", "m2", "m1"}))
        << "newest first, the deleted one included, thread replies only in their thread";
    EXPECT_EQ(messages->items.at(1).thread->reply_count, 2);
    const auto page = backend.messages("g-book", "general", 3, "m6");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items.front().id, "m5");
    EXPECT_EQ(page->next_cursor, "m3");

    const auto thread = backend.thread("g-book", "general", "m7", 100);
    ASSERT_TRUE(thread) << thread.error().display();
    EXPECT_EQ(thread->items.size(), 2u);
    const auto followed = backend.threads("g-book");
    ASSERT_TRUE(followed) << followed.error().display();
    ASSERT_EQ(followed->items.size(), 1u);
    EXPECT_EQ(followed->items.front().viewer.unread_count, 1);
    EXPECT_EQ(backend.guild("nowhere").error().status(), 404);
}

TEST_F(WorldTest, WritesChangeTheWorld) {
    const auto backend = this->backend();
    const auto sent = backend.send_message("g-book", "general", "Até <@a1f>!", "m1");
    ASSERT_TRUE(sent) << sent.error().display();
    EXPECT_EQ(sent->author->member_id, "c0");
    EXPECT_EQ(sent->reply_to->id, "m1");
    EXPECT_EQ(sent->mentions, std::vector<std::string>{"a1f"});
    EXPECT_EQ(backend.messages("g-book", "general", 1, std::nullopt)->items.at(0).id, sent->id);

    const auto reply = backend.reply_in_thread("g-book", "general", "m7", "eu também", std::nullopt);
    ASSERT_TRUE(reply) << reply.error().display();
    EXPECT_EQ(backend.thread("g-book", "general", "m7", 100)->items.at(0).id, reply->id);
    EXPECT_EQ(backend.messages("g-book", "general", 3, std::nullopt)->items.at(2).thread->reply_count, 3);

    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "👍", false));
    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "👍", false)) << "taking away twice takes once";
    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "🌟", true));
    const auto reactions = world.data().guilds.at(0).messages.at(5).reactions;
    EXPECT_EQ(reactions.front().count, 1);
    EXPECT_FALSE(reactions.front().me);
    EXPECT_EQ(reactions.back().key, "🌟");

    ASSERT_TRUE(backend.mark_read("g-book", "general", "m8"));
    EXPECT_EQ(backend.guild("g-book")->channels.at(0).unread_count, 0);
    EXPECT_EQ(world.data().guilds.at(0).last_read.at("general"), "m8");
}

TEST_F(WorldTest, OnlyATokenTheWorldIssuedAndStillTakesReadsIt) {
    const auto without = ClientBackend(client());
    const auto wrong = ClientBackend(client().with_token("at-made-up"));
    const auto issued = backend();
    for (const auto* b : {&without, &wrong}) {
        const auto read = b->list_guilds(std::nullopt);
        ASSERT_FALSE(read);
        EXPECT_EQ(from_api_error(read.error()), SourceError::not_signed_in());
    }
    ASSERT_TRUE(issued.list_guilds(std::nullopt));
    world.end_access_tokens();
    EXPECT_EQ(issued.list_guilds(std::nullopt).error().status(), 401);
    EXPECT_EQ(world.bearer_tokens().back().substr(0, 9), "at-world-");
}

}  // namespace
}  // namespace core_guilds_api
