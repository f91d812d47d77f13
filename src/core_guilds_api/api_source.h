#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_guilds/source.h"
#include "core_guilds_api/api_state.h"
#include "core_guilds_api/backend.h"
#include "core_guilds_api/voice_engine.h"

namespace core_guilds_api {

// The guild source of a signed-in person over the product's API. A cheap handle: copies share one
// ApiState. Every operation blocks and gets its own backend from the provider, so it carries a
// token valid when it started. Subscribing starts the "guilds-poll" refresh thread.
class ApiSource final : public core_guilds::Source {
public:
    // Makes no call; `utc_offset` in seconds east of UTC, absent for the local zone.
    ApiSource(std::unique_ptr<BackendProvider> provider, std::string display_name,
              std::optional<std::int32_t> utc_offset, RefreshTiming refresh = {});

    // Attaches the voice engine the room operations drive; a second one is ignored with a warning.
    void set_voice(std::shared_ptr<VoiceEngine> voice);

    // A complete reading of all servers, stored as the cached snapshot.
    core_guilds::SourceResult<core_guilds::Snapshot> snapshot() override;
    core_guilds::Subscription subscribe(core_guilds::Listener listener) override;
    core_guilds::SourceResult<void> join_room(const core_guilds::ServerId& server,
                                              const core_guilds::RoomId& room) override;
    core_guilds::SourceResult<void> leave_room() override;
    core_guilds::SourceResult<void> set_microphone(bool on) override;
    core_guilds::SourceResult<void> set_audio(bool on) override;
    core_guilds::SourceResult<void> set_live(bool live) override;
    core_guilds::SourceResult<void> mark_read(const core_guilds::ServerId& server,
                                              const core_guilds::ChannelId& channel) override;

    core_guilds::SourceResult<std::vector<core_guilds::Message>> messages(
        const core_guilds::ServerId& server, const core_guilds::ChannelId& channel) override;
    core_guilds::SourceResult<core_guilds::Message> send_message(
        const core_guilds::ServerId& server, const core_guilds::ChannelId& channel,
        const core_guilds::NewMessage& message) override;
    core_guilds::SourceResult<void> react(const core_guilds::ServerId& server,
                                          const core_guilds::ChannelId& channel,
                                          const core_guilds::MessageId& message, std::string_view key,
                                          bool on) override;
    std::optional<std::chrono::milliseconds> poll_interval() override;
    core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> threads() override;

    // The shared state, for the module's own operations and tests.
    [[nodiscard]] const std::shared_ptr<ApiState>& state() const { return state_; }

private:
    std::shared_ptr<ApiState> state_;
};

}  // namespace core_guilds_api
