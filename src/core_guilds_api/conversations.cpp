#include "core_guilds_api/api_source.h"

namespace core_guilds_api {

using core_guilds::SourceError;

namespace {

std::unexpected<SourceError> not_yet() {
    return std::unexpected(SourceError::unsupported("conversations are not in this version yet"));
}

}  // namespace

core_guilds::SourceResult<void> ApiSource::mark_read(const core_guilds::ServerId& /*server*/,
                                                     const core_guilds::ChannelId& /*channel*/) {
    return not_yet();
}

core_guilds::SourceResult<std::vector<core_guilds::Message>> ApiSource::messages(
    const core_guilds::ServerId& /*server*/, const core_guilds::ChannelId& /*channel*/) {
    return not_yet();
}

core_guilds::SourceResult<core_guilds::Message> ApiSource::send_message(
    const core_guilds::ServerId& /*server*/, const core_guilds::ChannelId& /*channel*/,
    const core_guilds::NewMessage& /*message*/) {
    return not_yet();
}

core_guilds::SourceResult<void> ApiSource::react(const core_guilds::ServerId& /*server*/,
                                                 const core_guilds::ChannelId& /*channel*/,
                                                 const core_guilds::MessageId& /*message*/,
                                                 std::string_view /*key*/, bool /*on*/) {
    return not_yet();
}

std::optional<std::chrono::milliseconds> ApiSource::poll_interval() {
    return std::nullopt;
}

core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> ApiSource::threads() {
    return not_yet();
}

}  // namespace core_guilds_api
