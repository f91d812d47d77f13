#pragma once

// Every record of the storefront API under its catalogue name: the operation's
// method, "Storefront", the path's segments ("By" + a parameter's name) and
// "Response"; nested records append their key (and "Item" for array elements).

#include "core_guilds/storefront/error_body.h"
#include "core_guilds/storefront/guild.h"
#include "core_guilds/storefront/message.h"
#include "core_guilds/storefront/page.h"
#include "core_guilds/storefront/profile.h"
#include "core_guilds/storefront/thread.h"
#include "core_guilds/storefront/voice.h"

namespace core_guilds::storefront {

// GET /v1/storefront/guilds
using GetStorefrontGuildsResponse = Page<"GetStorefrontGuildsResponse", GuildSummary>;
using GetStorefrontGuildsResponseItemsItem = GetStorefrontGuildsResponse::ItemRecord;

// GET /v1/storefront/profile
using GetStorefrontProfileResponse = Profile<"GetStorefrontProfileResponse">;

// GET /v1/storefront/guilds/{guildId}
using GetStorefrontGuildsByGuildIdResponse = GuildDetail<"GetStorefrontGuildsByGuildIdResponse">;
using GetStorefrontGuildsByGuildIdResponseMembersItem = GetStorefrontGuildsByGuildIdResponse::Member;
using GetStorefrontGuildsByGuildIdResponseCategoriesItem = GetStorefrontGuildsByGuildIdResponse::Category;
using GetStorefrontGuildsByGuildIdResponseChannelsItem = GetStorefrontGuildsByGuildIdResponse::Channel;
using GetStorefrontGuildsByGuildIdResponseRolesItem = GetStorefrontGuildsByGuildIdResponse::Role;
using GetStorefrontGuildsByGuildIdResponseOverwritesItem = GetStorefrontGuildsByGuildIdResponse::Overwrite;

// POST /v1/storefront/guilds/{guildId}/token
using PostStorefrontGuildsByGuildIdTokenResponse = VoiceToken<"PostStorefrontGuildsByGuildIdTokenResponse">;

// GET /v1/storefront/guilds/{guildId}/threads
using GetStorefrontGuildsByGuildIdThreadsResponse =
    Page<"GetStorefrontGuildsByGuildIdThreadsResponse", FollowedThread>;
using GetStorefrontGuildsByGuildIdThreadsResponseItemsItem =
    GetStorefrontGuildsByGuildIdThreadsResponse::ItemRecord;
using GetStorefrontGuildsByGuildIdThreadsResponseItemsItemRoot =
    GetStorefrontGuildsByGuildIdThreadsResponseItemsItem::Root;
using GetStorefrontGuildsByGuildIdThreadsResponseItemsItemViewer =
    GetStorefrontGuildsByGuildIdThreadsResponseItemsItem::ViewerRecord;

// GET /v1/storefront/guilds/{guildId}/voice-states
using GetStorefrontGuildsByGuildIdVoiceStatesResponse =
    VoiceStates<"GetStorefrontGuildsByGuildIdVoiceStatesResponse">;
using GetStorefrontGuildsByGuildIdVoiceStatesResponseChannelsItem =
    GetStorefrontGuildsByGuildIdVoiceStatesResponse::Channel;
using GetStorefrontGuildsByGuildIdVoiceStatesResponseChannelsItemMembersItem =
    GetStorefrontGuildsByGuildIdVoiceStatesResponseChannelsItem::Member;

// GET /v1/storefront/guilds/{guildId}/channels/{channelId}/messages
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse =
    Page<"GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse", Message>;
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponseItemsItem =
    GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse::ItemRecord;

// POST /v1/storefront/guilds/{guildId}/channels/{channelId}/messages
using PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse =
    Message<"PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse">;

// GET /v1/storefront/guilds/{guildId}/channels/{channelId}/messages/{messageId}/thread
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse =
    ThreadReplies<"GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse">;
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponseRoot =
    GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse::Root;
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponseItemsItem =
    GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse::Reply;
using GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponseViewer =
    GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse::ViewerRecord;

// POST /v1/storefront/guilds/{guildId}/channels/{channelId}/messages/{messageId}/thread
using PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse =
    Message<"PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse">;

// Any answer with a status outside 200 to 299: ErrorBody and ErrorDetail (error_body.h).

}  // namespace core_guilds::storefront
