// The source's reading of all servers and a send beside it, over servers of 20,003 and 100,003 members
// whose detail bodies the storefront world wrote once: from the bodies' bytes to the published snapshot
// when a detail changed and when none did, the heap a reading leaves held per member, and how long a
// send's call takes to reach the backend, alone and while a reading maps a changed detail.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core_guilds_api/api_source.h"
#include "core_guilds_api/api_state.h"
#include "core_guilds_api/client_backend.h"
#include "core_guilds_api/read_servers.h"
#include "loopback_world/world.h"

namespace {

using core_guilds_api::ApiError;
using core_guilds_api::BackendResult;

constexpr std::size_t kServers = 2;
using Body = std::shared_ptr<const std::string>;

// Two detail bodies per server, as the world writes them: `same` equal to `base` byte for byte in
// another buffer, `changed` with another server name.
struct Bodies {
    std::vector<std::string> ids;
    std::vector<Body> base;
    std::vector<Body> same;
    std::vector<Body> changed;
};

Bodies world_bodies(std::size_t members) {
    loopback_world::Data data = loopback_world::seed();
    data.guilds.resize(kServers);
    loopback_world::fill_members(data, members);
    for (auto& guild : data.guilds) guild.messages.clear();
    Bodies bodies;
    const auto renamed = [&] {
        loopback_world::Data other = data;
        for (auto& guild : other.guilds) guild.name += " (renamed)";
        return other;
    };
    const loopback_world::Data versions[] = {data, renamed()};
    // Limits of minutes: under an instruction counter the world writes a body of 100,003 members slowly.
    const core_guilds::storefront::client::ClientLimits limits{.head_timeout = std::chrono::minutes(10),
                                                               .body_timeout = std::chrono::minutes(10)};
    for (const loopback_world::Data& version : versions) {
        loopback_world::World world(version);
        const auto client =
            core_guilds::storefront::client::StorefrontClient::create(world.issuer(), "bench", limits)
                .with_token(world.issue_access_token());
        for (const auto& guild : version.guilds) {
            auto body = client.guild_body(guild.id);
            if (!body) std::abort();
            if (&version == &versions[0]) {
                bodies.ids.push_back(guild.id);
                bodies.base.push_back(std::make_shared<const std::string>(*body));
                bodies.same.push_back(std::make_shared<const std::string>(*body));
            } else {
                bodies.changed.push_back(std::make_shared<const std::string>(std::move(*body)));
            }
        }
    }
    return bodies;
}

const Bodies& bodies_of(std::size_t members) {
    static std::map<std::size_t, Bodies> made;
    auto [found, fresh] = made.try_emplace(members);
    if (fresh) found->second = world_bodies(members);
    return found->second;
}

// Serves the bodies it is told to, reads them as the client's backend does, and stamps each send.
class BodyBackend final : public core_guilds_api::StorefrontBackend {
public:
    explicit BodyBackend(const Bodies& bodies) : bodies_(bodies), current_(bodies.base) {}

    void serve(const std::vector<Body>& bodies) {
        const std::lock_guard lock(mutex_);
        current_ = bodies;
    }
    [[nodiscard]] std::chrono::steady_clock::time_point last_send() const { return last_send_.load(); }

    [[nodiscard]] BackendResult<core_guilds_api::GuildPage> list_guilds(
        const std::optional<std::string>&) const override {
        core_guilds_api::GuildPage page;
        for (const auto& id : bodies_.ids) page.items.push_back({.id = id});
        return page;
    }
    [[nodiscard]] BackendResult<Body> guild_body(std::string_view guild_id) const override {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < bodies_.ids.size(); ++i) {
            if (bodies_.ids[i] == guild_id) return current_[i];
        }
        return std::unexpected(ApiError::status(404, {}));
    }
    [[nodiscard]] BackendResult<core_guilds_api::Guild> read_guild(const std::string& body) const override {
        return reader_.read_guild(body);
    }
    [[nodiscard]] BackendResult<core_guilds_api::VoiceStates> voice_states(std::string_view) const override {
        return core_guilds_api::VoiceStates{.available = true, .channels = {}};
    }
    [[nodiscard]] BackendResult<core_guilds_api::WireMessage> send_message(
        std::string_view, std::string_view channel_id, std::string_view content,
        const std::optional<std::string>&) const override {
        last_send_ = std::chrono::steady_clock::now();
        return core_guilds_api::WireMessage{.id = "n1",
                                            .channel_id = std::string(channel_id),
                                            .content = std::string(content),
                                            .created_at = "2024-03-01T12:00:00Z"};
    }
    [[nodiscard]] BackendResult<core_guilds_api::MessagePage> messages(
        std::string_view, std::string_view, std::int64_t, const std::optional<std::string>&) const override {
        return unused<core_guilds_api::MessagePage>();
    }
    [[nodiscard]] BackendResult<core_guilds_api::Thread> thread(std::string_view, std::string_view,
                                                                std::string_view,
                                                                std::int64_t) const override {
        return unused<core_guilds_api::Thread>();
    }
    [[nodiscard]] BackendResult<core_guilds_api::WireMessage> reply_in_thread(
        std::string_view, std::string_view, std::string_view, std::string_view,
        const std::optional<std::string>&) const override {
        return unused<core_guilds_api::WireMessage>();
    }
    [[nodiscard]] BackendResult<void> set_reaction(std::string_view, std::string_view, std::string_view,
                                                   std::string_view, bool) const override {
        return {};
    }
    [[nodiscard]] BackendResult<void> mark_read(std::string_view, std::string_view,
                                                std::string_view) const override {
        return {};
    }
    [[nodiscard]] BackendResult<core_guilds_api::FollowedPage> threads(std::string_view) const override {
        return unused<core_guilds_api::FollowedPage>();
    }
    [[nodiscard]] BackendResult<core_guilds_api::VoiceToken> voice_token(std::string_view,
                                                                         std::string_view) const override {
        return unused<core_guilds_api::VoiceToken>();
    }

private:
    template <typename T>
    static BackendResult<T> unused() {
        return std::unexpected(ApiError::transport("not part of the bench"));
    }

    const Bodies& bodies_;
    // Reads as the program does; it makes no request.
    const core_guilds_api::ClientBackend reader_{
        core_guilds::storefront::client::StorefrontClient::create("http://127.0.0.1:9", "bench")};
    mutable std::mutex mutex_;
    std::vector<Body> current_;
    mutable std::atomic<std::chrono::steady_clock::time_point> last_send_{};
};

class Provider final : public core_guilds_api::BackendProvider {
public:
    explicit Provider(std::shared_ptr<BodyBackend> backend) : backend_(std::move(backend)) {}
    [[nodiscard]] std::expected<std::shared_ptr<const core_guilds_api::StorefrontBackend>,
                                core_guilds::SourceError>
    connect() const override {
        return backend_;
    }

private:
    std::shared_ptr<BodyBackend> backend_;
};

struct Source {
    explicit Source(const Bodies& bodies)
        : backend(std::make_shared<BodyBackend>(bodies)),
          source(std::make_shared<core_guilds_api::ApiSource>(std::make_unique<Provider>(backend),
                                                              "Ana Souza", std::nullopt)),
          state(source->state()) {}

    // One reading as the refresh thread makes it: read, store, and the event when it changed.
    void read() const {
        auto reading = core_guilds_api::read_all_servers(*state);
        if (!reading) std::abort();
        if (state->store_snapshot(*reading)) {
            benchmark::DoNotOptimize(
                core_guilds::SourceEvent(core_guilds::SourceEvent::Snapshot{std::move(*reading)}));
        }
    }

    std::shared_ptr<BodyBackend> backend;
    std::shared_ptr<core_guilds_api::ApiSource> source;
    std::shared_ptr<core_guilds_api::ApiState> state;
};

std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

// The wall time of the readings, per member record read.
void per_member(benchmark::State& state, std::size_t members, std::chrono::steady_clock::duration spent) {
    const std::chrono::duration<double, std::micro> us = spent;
    state.counters["us_per_member"] =
        us.count() / static_cast<double>(state.iterations()) / static_cast<double>(members * kServers);
}

// Readings that find the details as `other` and the first bodies by turns, after a first reading; the
// heap that first reading left held, per member record.
void readings(benchmark::State& state, std::vector<Body> Bodies::* other) {
    const auto members = static_cast<std::size_t>(state.range(0));
    const Bodies& bodies = bodies_of(members);
    const std::size_t before = heap_in_use();
    const Source source(bodies);
    source.read();
    const double held = static_cast<double>(heap_in_use() - before);
    bool flip = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        flip = !flip;
        source.backend->serve(flip ? bodies.*other : bodies.base);
        source.read();
    }
    per_member(state, members, std::chrono::steady_clock::now() - start);
    state.counters["mapped_servers"] = static_cast<double>(source.state->mapped_guilds.load());
    state.counters["held_bytes_per_member"] = held / static_cast<double>(members * kServers);
}

// Every reading finds each detail changed from the one before.
void ReadingChangedDetail(benchmark::State& state) {
    readings(state, &Bodies::changed);
}

// Every reading finds each detail as it was, in a buffer of its own.
void ReadingUnchangedDetail(benchmark::State& state) {
    readings(state, &Bodies::same);
}

// From the call to the backend's send; `beside` keeps readings of changed details going meanwhile.
void send(benchmark::State& state, bool beside) {
    const auto members = static_cast<std::size_t>(state.range(0));
    const Bodies& bodies = bodies_of(members);
    const Source source(bodies);
    source.read();
    std::atomic<bool> stop = false;
    std::atomic<std::uint64_t> readings = 0;
    std::thread reader;
    if (beside) {
        reader = std::thread([&] {
            bool flip = false;
            while (!stop) {
                flip = !flip;
                source.backend->serve(flip ? bodies.changed : bodies.base);
                source.read();
                ++readings;
            }
        });
        while (readings == 0) std::this_thread::yield();
    }
    const core_guilds::ServerId server(bodies.ids.front());
    const core_guilds::ChannelId channel("general");
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto sent = source.source->send_message(
            server, channel, {.text = "hi @Member 7", .reply_to = {}, .thread_root = {}});
        if (!sent) std::abort();
        const std::chrono::duration<double> reached = source.backend->last_send() - start;
        longest = std::max(longest, reached.count());
        state.SetIterationTime(reached.count());
    }
    stop = true;
    if (reader.joinable()) reader.join();
    state.counters["longest_ms"] = longest * 1e3;
    state.counters["readings_beside"] = static_cast<double>(readings.load());
}

void Send(benchmark::State& state) {
    send(state, false);
}
void SendWhileReading(benchmark::State& state) {
    send(state, true);
}

}  // namespace

BENCHMARK(ReadingChangedDetail)->Arg(20'003)->Arg(100'003)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadingUnchangedDetail)->Arg(20'003)->Arg(100'003)->Unit(benchmark::kMillisecond);
BENCHMARK(Send)->Arg(20'003)->Arg(100'003)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SendWhileReading)->Arg(20'003)->Arg(100'003)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
