#pragma once

#include <concepts>
#include <expected>
#include <string_view>

#include "core_guilds/storefront/read_error.h"
#include "core_guilds/storefront/records.h"

namespace core_guilds::storefront {

// The records that stand for a whole answer body; nested records are read only
// inside the record that holds them.
template <typename R>
concept ResponseRecord =
    std::same_as<R, GetStorefrontGuildsResponse> || std::same_as<R, GetStorefrontProfileResponse> ||
    std::same_as<R, GetStorefrontGuildsByGuildIdResponse> ||
    std::same_as<R, PostStorefrontGuildsByGuildIdTokenResponse> ||
    std::same_as<R, GetStorefrontGuildsByGuildIdThreadsResponse> ||
    std::same_as<R, GetStorefrontGuildsByGuildIdVoiceStatesResponse> ||
    std::same_as<R, GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> ||
    std::same_as<R, PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> ||
    std::same_as<R, GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse> ||
    std::same_as<R, PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse> ||
    std::same_as<R, ErrorBody>;

// Reads a complete body into the record in one pass: an object by key or an array
// by position, then only whitespace. All or nothing: no partial record on failure.
template <ResponseRecord R>
std::expected<R, ReadError> read_record(std::string_view body);

}  // namespace core_guilds::storefront
