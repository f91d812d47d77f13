#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core_guilds/source_error.h"
#include "core_guilds/storefront/write.h"
#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/backend.h"
#include "core_guilds_api/wire_read.h"

// Test doubles of the source's backend and provider, shared by every test of the module.
namespace core_guilds_api::testing {

using core_guilds::testing::Flag;

// Holds one call until the test lets it go: the test waits until the call is in, does what it
// wants meanwhile, then releases it. Waits give up after the test support's cap.
class Latch {
public:
    bool wait_entered() { return entered_.wait(); }
    void release() { released_.raise(); }

    // The held call's side.
    void enter_and_wait() {
        entered_.raise();
        released_.wait();
    }

private:
    Flag entered_;
    Flag released_;
};

// Scripted answers per call key, a log of every call, and latches to hold a call.
//
// A call's key is its operation's name followed by the ids it names, space-separated:
// "list_guilds" (first page) or "list_guilds <cursor>", "guild <g>", "voice_states <g>",
// "messages <g> <c>", "send_message <g> <c>", "thread <g> <c> <root>", "reply_in_thread <g> <c> <root>",
// "set_reaction <g> <c> <m>", "mark_read <g> <c>", "threads <g>", "voice_token <g> <c>".
// The log line of a call is its key followed by what else it carries:
// "messages g c size=100", "send_message g c \"hi\" reply_to=m1", "thread g c r size=100",
// "reply_in_thread g c r \"hi\"", "set_reaction g c m 👍 on", "mark_read g c m9".
// A call nobody scripted answers a transport error that names its key.
// Reading a detail's body, where the reading goes on to build the server's directory, is no call and
// is not logged, but it can be held by "read_guild <g>".
class FakeBackend final : public StorefrontBackend {
public:
    // The answer of an operation that answers nothing.
    struct Ok {};
    using Answer = std::variant<Ok, GuildPage, Guild, VoiceStates, MessagePage, WireMessage, Thread,
                                FollowedPage, VoiceToken, ApiError>;

    // Every call of `key` answers this once the answers queued for it are used up.
    void answer(const std::string& key, Answer answer) {
        const std::lock_guard lock(mutex_);
        scripts_[key].standing = std::move(answer);
    }
    // The next call of `key` answers this; queued answers are used in order, before the standing one.
    void answer_once(const std::string& key, Answer answer) {
        const std::lock_guard lock(mutex_);
        scripts_[key].queued.push_back(std::move(answer));
    }
    // The next call of `key` is logged, then waits for the latch's release before it answers.
    std::shared_ptr<Latch> hold(const std::string& key) {
        auto latch = std::make_shared<Latch>();
        const std::lock_guard lock(mutex_);
        scripts_[key].holds.push_back(latch);
        return latch;
    }

    [[nodiscard]] std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear_calls() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Until at least `count` calls are logged; false after the test support's cap.
    bool wait_for_calls(std::size_t count) const {
        std::unique_lock lock(mutex_);
        return core_guilds::testing::wait_with_cap(lock, changed_, [&] { return calls_.size() >= count; });
    }
    // Until this very log line is logged; false after the test support's cap.
    bool wait_for_call(const std::string& line) const {
        std::unique_lock lock(mutex_);
        return core_guilds::testing::wait_with_cap(
            lock, changed_, [&] { return std::ranges::find(calls_, line) != calls_.end(); });
    }

    [[nodiscard]] BackendResult<GuildPage> list_guilds(
        const std::optional<std::string>& cursor) const override {
        return call<GuildPage>(cursor ? "list_guilds " + *cursor : "list_guilds", "");
    }
    // The scripted detail written out as its JSON text: equal details give equal bodies.
    [[nodiscard]] BackendResult<std::shared_ptr<const std::string>> guild_body(
        std::string_view guild_id) const override {
        auto guild = call<Guild>(join({"guild", guild_id}), "");
        if (!guild) return std::unexpected(std::move(guild.error()));
        return std::make_shared<const std::string>(core_guilds::storefront::write_record(*guild).dump());
    }
    [[nodiscard]] BackendResult<Guild> read_guild(const std::string& body) const override {
        auto guild = read_wire<Guild>(nlohmann::ordered_json::parse(body));
        if (!guild) return std::unexpected(ApiError::decode(std::move(guild.error())));
        if (const auto latch = take_hold(join({"read_guild", guild->id}))) latch->enter_and_wait();
        return std::move(*guild);
    }
    [[nodiscard]] BackendResult<VoiceStates> voice_states(std::string_view guild_id) const override {
        return call<VoiceStates>(join({"voice_states", guild_id}), "");
    }
    [[nodiscard]] BackendResult<MessagePage> messages(
        std::string_view guild_id, std::string_view channel_id, std::int64_t page_size,
        const std::optional<std::string>& cursor) const override {
        return call<MessagePage>(join({"messages", guild_id, channel_id}),
                                 " size=" + std::to_string(page_size) + (cursor ? " cursor=" + *cursor : ""));
    }
    [[nodiscard]] BackendResult<WireMessage> send_message(
        std::string_view guild_id, std::string_view channel_id, std::string_view content,
        const std::optional<std::string>& reply_to) const override {
        return call<WireMessage>(join({"send_message", guild_id, channel_id}), carried(content, reply_to));
    }
    [[nodiscard]] BackendResult<Thread> thread(std::string_view guild_id, std::string_view channel_id,
                                               std::string_view root_id,
                                               std::int64_t page_size) const override {
        return call<Thread>(join({"thread", guild_id, channel_id, root_id}),
                            " size=" + std::to_string(page_size));
    }
    [[nodiscard]] BackendResult<WireMessage> reply_in_thread(
        std::string_view guild_id, std::string_view channel_id, std::string_view root_id,
        std::string_view content, const std::optional<std::string>& reply_to) const override {
        return call<WireMessage>(join({"reply_in_thread", guild_id, channel_id, root_id}),
                                 carried(content, reply_to));
    }
    [[nodiscard]] BackendResult<void> set_reaction(std::string_view guild_id, std::string_view channel_id,
                                                   std::string_view message_id, std::string_view key,
                                                   bool on) const override {
        return done(call<Ok>(join({"set_reaction", guild_id, channel_id, message_id}),
                             " " + std::string(key) + (on ? " on" : " off")));
    }
    [[nodiscard]] BackendResult<void> mark_read(std::string_view guild_id, std::string_view channel_id,
                                                std::string_view message_id) const override {
        return done(call<Ok>(join({"mark_read", guild_id, channel_id}), " " + std::string(message_id)));
    }
    [[nodiscard]] BackendResult<FollowedPage> threads(std::string_view guild_id) const override {
        return call<FollowedPage>(join({"threads", guild_id}), "");
    }
    [[nodiscard]] BackendResult<VoiceToken> voice_token(std::string_view guild_id,
                                                        std::string_view channel_id) const override {
        return call<VoiceToken>(join({"voice_token", guild_id, channel_id}), "");
    }

private:
    struct Script {
        std::deque<Answer> queued;
        std::optional<Answer> standing;
        std::deque<std::shared_ptr<Latch>> holds;
    };

    static std::string join(std::initializer_list<std::string_view> parts) {
        std::string text;
        for (const auto part : parts) {
            if (!text.empty()) text += ' ';
            text += part;
        }
        return text;
    }
    static std::string carried(std::string_view content, const std::optional<std::string>& reply_to) {
        return " \"" + std::string(content) + "\"" + (reply_to ? " reply_to=" + *reply_to : "");
    }
    static BackendResult<void> done(BackendResult<Ok> answer) {
        if (!answer) return std::unexpected(std::move(answer.error()));
        return {};
    }

    // The next hold of `key`, taken from its script; called under `mutex_`.
    std::shared_ptr<Latch> next_hold(const std::string& key) const {
        const auto found = scripts_.find(key);
        if (found == scripts_.end() || found->second.holds.empty()) return nullptr;
        auto latch = std::move(found->second.holds.front());
        found->second.holds.pop_front();
        return latch;
    }
    std::shared_ptr<Latch> take_hold(const std::string& key) const {
        const std::lock_guard lock(mutex_);
        return next_hold(key);
    }

    template <typename T>
    BackendResult<T> call(const std::string& key, const std::string& extra) const {
        std::optional<Answer> answer;
        std::shared_ptr<Latch> latch;
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back(key + extra);
            changed_.notify_all();
            latch = next_hold(key);
            if (const auto found = scripts_.find(key); found != scripts_.end()) {
                auto& script = found->second;
                if (!script.queued.empty()) {
                    answer = std::move(script.queued.front());
                    script.queued.pop_front();
                } else {
                    answer = script.standing;
                }
            }
        }
        if (latch) latch->enter_and_wait();
        if (!answer) return std::unexpected(ApiError::transport("no answer scripted for " + key));
        if (auto* error = std::get_if<ApiError>(&*answer)) return std::unexpected(std::move(*error));
        if (auto* value = std::get_if<T>(&*answer)) return std::move(*value);
        return std::unexpected(ApiError::transport("an answer of another operation scripted for " + key));
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::map<std::string, Script> scripts_;
    mutable std::vector<std::string> calls_;
};

// A provider handing out one shared FakeBackend, or the failures queued for it.
class FakeProvider final : public BackendProvider {
public:
    explicit FakeProvider(std::shared_ptr<FakeBackend> backend) : backend_(std::move(backend)) {}

    // The next connect answers this instead of the backend.
    void fail_once(core_guilds::SourceError error) {
        const std::lock_guard lock(mutex_);
        failures_.push_back(std::move(error));
    }
    [[nodiscard]] std::size_t connects() const {
        const std::lock_guard lock(mutex_);
        return connects_;
    }

    [[nodiscard]] std::expected<std::shared_ptr<const StorefrontBackend>, core_guilds::SourceError> connect()
        const override {
        const std::lock_guard lock(mutex_);
        ++connects_;
        if (!failures_.empty()) {
            auto error = std::move(failures_.front());
            failures_.pop_front();
            return std::unexpected(std::move(error));
        }
        return backend_;
    }

private:
    std::shared_ptr<FakeBackend> backend_;
    mutable std::mutex mutex_;
    mutable std::deque<core_guilds::SourceError> failures_;
    mutable std::size_t connects_ = 0;
};

// An error answer with the given status, as the API sends it.
inline ApiError status_error(std::uint16_t status) {
    return ApiError::status(
        status, {.code = "E" + std::to_string(status), .message = "status " + std::to_string(status)});
}

}  // namespace core_guilds_api::testing
