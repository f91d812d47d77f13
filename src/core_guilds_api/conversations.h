#pragma once

// The fixed sizes of the source's conversation operations and the two rules they are built on. The
// operations themselves are ApiSource's (api_source.h).

#include <cstdint>

#include "core_guilds_api/api_state.h"
#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

// Only the newest page of a channel or a thread is ever read.
inline constexpr std::int64_t kChannelPageSize = 100;
inline constexpr std::int64_t kThreadPageSize = 100;
// Enough to learn a channel's newest message id.
inline constexpr std::int64_t kReadMarkProbeSize = 1;
// Channel reads of one gathering of the home page's activity; later channels show only their count.
inline constexpr std::uint32_t kActivityChannelReads = 20;

// Whether the cached replies still stand for a root whose thread summary now says this.
bool thread_is_current(const CachedThread& cached, const ThreadSummary& summary);

// The messages an activity read of a channel asks for: its unread ones, at most 90, and 10 more.
std::int64_t activity_page_size(std::uint32_t unread);

}  // namespace core_guilds_api
