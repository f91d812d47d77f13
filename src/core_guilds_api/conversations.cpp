/*
 * Reads and writes conversations: a channel's messages with their thread replies, sends,
 * reactions, read marks, and the activity list over all servers. Calls that map messages first
 * need the server's directory, and API errors become source errors before they leave. The methods
 * share the state's cached snapshot and cached thread replies; the cache is edited under the
 * state's lock, while the requests made here run outside it. Writes forget threads they may have
 * changed, and a snapshot changed or newly stored here is also published as an event.
 */
#include "core_guilds_api/conversations.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "core_guilds_api/api_source.h"
#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/map_messages.h"
#include "core_guilds_api/map_servers.h"
#include "core_guilds_api/read_servers.h"

namespace core_guilds_api {

using core_guilds::Channel;
using core_guilds::ChannelId;
using core_guilds::Message;
using core_guilds::MessageId;
using core_guilds::NewMessage;
using core_guilds::ServerId;
using core_guilds::Snapshot;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::SourceResult;
using core_guilds::ThreadActivity;
using core_guilds::ThreadActivityKind;

namespace {

// Activity reads never ask for more than this many unread messages.
constexpr std::uint32_t kActivityUnreadShown = 90;
// Messages asked for on top of the unread ones, so that an activity page reaches a little further
// back.
constexpr std::int64_t kActivityContext = 10;

// The channel of a snapshot to read, or of an edited copy to change; null when it has none.
auto* find_channel(auto& snapshot, const ServerId& server, const ChannelId& channel) {
    // The type follows the snapshot passed in: a const one gives a pointer to a const channel, an
    // edited copy a writable one. `decltype` does not run `front()`, so an empty server list does
    // no harm here.
    decltype(&snapshot.servers.front().channels.front()) none = nullptr;
    const auto s = std::ranges::find(snapshot.servers, server, &core_guilds::Server::id);
    if (s == snapshot.servers.end()) return none;
    const auto c = std::ranges::find(s->channels, channel, &Channel::id);
    // Points into the snapshot's own storage, so it is valid only while that snapshot lives and
    // its channels stay put.
    return c == s->channels.end() ? none : &*c;
}

// The count comes from the last stored snapshot, not from a request. It is 0 when there is no
// snapshot yet or the channel is not in it.
std::uint32_t cached_unread(ApiState& state, const ServerId& server, const ChannelId& channel) {
    const auto snapshot = state.snapshot();
    if (!snapshot) return 0;
    const auto* found = find_channel(*snapshot, server, channel);
    return found == nullptr ? 0 : found->unread;
}

// The thread's replies from the cache while its summary is unchanged, else from the API and cached.
// A thread the API no longer has is cached as having no replies.
SourceResult<std::vector<Message>> thread_replies(ApiState& state, const StorefrontBackend& backend,
                                                  const ThreadKey& key, const ThreadSummary& summary,
                                                  const GuildDirectory& directory) {
    {
        // The lock covers the lookup and the copy of the replies, and ends with this block, so
        // that a slow thread request below does not keep others from the cache.
        const auto held = state.lock();
        const auto cached = state.cache.threads.find(key);
        if (cached != state.cache.threads.end() && thread_is_current(cached->second, summary)) {
            return cached->second.replies;
        }
    }
    std::vector<Message> replies;
    auto thread = backend.thread(key.server, key.channel, key.root, kThreadPageSize);
    if (thread) {
        replies = map_reply_list(thread->items, directory, state.utc_offset);
    } else if (!is_not_found(thread.error())) {
        // Returns before the cache is written, so a failed read leaves no entry that would pass as
        // current, and the next call asks again.
        return std::unexpected(from_api_error(std::move(thread.error())));
    }
    // The entry is stamped with the summary from the channel page, not with anything from the
    // fetched thread. If a reply lands between the two reads, the entry says 4 replies, the next
    // page's summary says 5, and the thread is read again.
    const auto held = state.lock();
    state.cache.threads.insert_or_assign(key,
                                         CachedThread{summary.last_reply_at, summary.reply_count, replies});
    return replies;
}

// The trailing optionals start out unset; the mention branch of `threads` fills in `author`
// afterwards.
ThreadActivity activity(const core_guilds::Server& server, const Channel& channel,
                        ThreadActivityKind::Value kind, std::string preview) {
    return {server.id, channel.id, {std::move(kind)}, std::move(preview), std::nullopt, std::nullopt};
}

// Answers every root with an empty list, so activity reads cost no extra request per thread.
const ReplyProvider kNoReplies = [](std::string_view) { return std::vector<Message>{}; };

}  // namespace

// Both values are needed: deleting an older reply can leave the last reply's time alone but takes
// the count from 5 to 4, and a deletion followed by a new reply can restore the count but not the
// time.
bool thread_is_current(const CachedThread& cached, const ThreadSummary& summary) {
    return cached.last_reply_at == summary.last_reply_at && cached.reply_count == summary.reply_count;
}

// 3 unread messages ask for 13, and 500 are capped at 90 and ask for 100.
std::int64_t activity_page_size(std::uint32_t unread) {
    return std::min(unread, kActivityUnreadShown) + kActivityContext;
}

// Reads one page, then the replies of each live thread root in turn, then maps it all. One failing
// thread fails the whole call, except a thread that is not found, which counts as having no
// replies.
SourceResult<std::vector<Message>> ApiSource::messages(const ServerId& server, const ChannelId& channel) {
    const auto unread = cached_unread(*state_, server, channel);
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());
    const auto directory = state_->guild_directory(**backend, server.text());
    if (!directory) return std::unexpected(directory.error());
    auto page = (*backend)->messages(server.text(), channel.text(), kChannelPageSize, std::nullopt);
    if (!page) return std::unexpected(from_api_error(std::move(page.error())));

    // Threads are fetched before the mapping because a `ReplyProvider` returns a plain list and
    // could not report an error.
    std::unordered_map<std::string, std::vector<Message>> replies;
    for (const auto& item : page->items) {
        if (item.deleted || !item.thread) continue;
        auto fetched = thread_replies(*state_, **backend, {server.text(), channel.text(), item.id},
                                      *item.thread, **directory);
        if (!fetched) return std::unexpected(std::move(fetched.error()));
        replies.insert_or_assign(item.id, std::move(*fetched));
    }
    // Roots skipped above are not in the table and get an empty list. The table is captured by
    // reference, so this provider must not outlive the call.
    const ReplyProvider from_table = [&](std::string_view id) {
        const auto found = replies.find(std::string(id));
        return found == replies.end() ? std::vector<Message>{} : found->second;
    };
    return map_message_page(page->items, **directory, state_->utc_offset, unread, from_table);
}

SourceResult<Message> ApiSource::send_message(const ServerId& server, const ChannelId& channel,
                                              const NewMessage& message) {
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());
    const auto directory = state_->guild_directory(**backend, server.text());
    if (!directory) return std::unexpected(directory.error());
    // Encoding needs the directory, so when that cannot be had the call has already returned and
    // nothing was sent.
    const auto content = encode_mentions(message.text, **directory);
    const auto reply_to = message.reply_to ? std::optional(message.reply_to->text()) : std::nullopt;

    auto sent = [&] {
        if (!message.thread_root)
            return (*backend)->send_message(server.text(), channel.text(), content, reply_to);
        auto reply = (*backend)->reply_in_thread(server.text(), channel.text(), message.thread_root->text(),
                                                 content, reply_to);
        // Whatever the answer, the thread may have changed.
        state_->forget_thread(message.thread_root->text());
        return reply;
    }();
    if (!sent) return std::unexpected(from_api_error(std::move(sent.error())));
    auto mapped = map_message(*sent, **directory, state_->utc_offset);
    // Reached only after the API accepted the message: there is nothing to show, though the
    // request itself went through.
    if (!mapped) return std::unexpected(SourceError::refused("the message was deleted at once"));
    return std::move(*mapped);
}

// Nothing is mapped, so no directory is needed. The cached thread has to be forgotten explicitly,
// since a reaction need not change the reply count or last reply time that `thread_is_current`
// compares.
SourceResult<void> ApiSource::react(const ServerId& server, const ChannelId& channel,
                                    const MessageId& message, std::string_view key, bool on) {
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());
    auto set = (*backend)->set_reaction(server.text(), channel.text(), message.text(), key, on);
    if (!set) return std::unexpected(from_api_error(std::move(set.error())));
    // The message may be a thread's root or one of its replies.
    state_->forget_thread(message.text());
    return {};
}

// Finds the newest message, marks the channel read up to it, and only once the API has agreed
// clears the cached counts.
SourceResult<void> ApiSource::mark_read(const ServerId& server, const ChannelId& channel) {
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());
    auto newest = (*backend)->messages(server.text(), channel.text(), kReadMarkProbeSize, std::nullopt);
    if (!newest) return std::unexpected(from_api_error(std::move(newest.error())));
    // An empty channel has nothing to mark, which counts as success and leaves the cached counts
    // alone.
    if (newest->items.empty()) return {};
    auto marked = (*backend)->mark_read(server.text(), channel.text(), newest->items.front().id);
    if (!marked) return std::unexpected(from_api_error(std::move(marked.error())));

    std::optional<Snapshot> cleared;
    {
        const auto held = state_->lock();
        const auto* found =
            state_->cache.snapshot ? find_channel(*state_->cache.snapshot, server, channel) : nullptr;
        // When both counts are already zero there is no edit and no event, so marking a channel
        // twice does not publish the same snapshot again.
        if (found != nullptr && (found->unread != 0 || found->mentions != 0)) {
            cleared = state_->edit_cached_snapshot(held, [&](Snapshot& snapshot) {
                // Looked up again because `found` points into the stored snapshot, while the
                // change belongs in the copy. The lock has been held since `found` was seen, so
                // the channel is still there.
                auto* counted = find_channel(snapshot, server, channel);
                counted->unread = 0;
                counted->mentions = 0;
                return true;
            });
        }
    }
    // Published after the lock's block has ended, so that listeners are not notified with the
    // cache locked.
    if (cleared) state_->publish_event(SourceEvent::Snapshot{std::move(*cleared)});
    return {};
}

std::optional<std::chrono::milliseconds> ApiSource::poll_interval() {
    return state_->refresh.message_poll;
}

// Entries follow server and channel order; within a channel come unread mentions, then followed
// threads with unread replies, then a plain unread entry if there was no mention. A channel with 4
// unread messages, one mention among them, and one such thread gives two entries.
SourceResult<std::vector<ThreadActivity>> ApiSource::threads() {
    auto snapshot = state_->snapshot();
    if (!snapshot) {
        auto read = read_all_servers(*state_);
        if (!read) return std::unexpected(std::move(read.error()));
        // The refresh thread sends only readings that differ from the stored one: one stored here
        // reaches the listener too, or the servers would never show after a failed first read.
        if (state_->store_snapshot(*read)) state_->publish_event(SourceEvent::Snapshot{*read});
        // The move comes last because storing and publishing above still read `*read`.
        snapshot = std::make_shared<const Snapshot>(std::move(*read));
    }
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());

    std::vector<ThreadActivity> out;
    // One budget for all servers together. Once it is spent, later unread channels are not read:
    // they still get an unread entry from the snapshot's count, but with no preview and no
    // mentions.
    std::uint32_t reads_left = kActivityChannelReads;
    for (const auto& server : snapshot->servers) {
        const auto directory = state_->guild_directory(**backend, server.id.text());
        if (!directory) return std::unexpected(directory.error());
        std::vector<Followed> followed;
        if (auto page = (*backend)->threads(server.id.text())) {
            followed = std::move(page->items);
        } else if (!is_not_found(page.error())) {
            // A not-found answer falls through and means no followed threads; any other error ends
            // the whole list.
            return std::unexpected(from_api_error(std::move(page.error())));
        }

        for (const auto& channel : server.channels) {
            std::vector<Message> messages;
            if (channel.unread > 0 && reads_left > 0) {
                --reads_left;
                auto read = (*backend)->messages(server.id.text(), channel.id.text(),
                                                 activity_page_size(channel.unread), std::nullopt);
                if (!read) return std::unexpected(from_api_error(std::move(read.error())));
                messages = map_message_page(read->items, **directory, state_->utc_offset, channel.unread,
                                            kNoReplies);
            }
            // The mentions are pointers into `messages`, which must stay unchanged while they are
            // in use.
            const auto mentions = core_guilds::unread_mentions(messages);
            for (const Message* mention : mentions) {
                auto entry =
                    activity(server, channel, ThreadActivityKind::Mention{mention->id}, mention->text);
                entry.author = mention->author;
                out.push_back(std::move(entry));
            }
            for (const auto& thread : followed) {
                // `followed` covers the whole server, so each channel picks out its own threads
                // and skips those already read.
                if (thread.root.channel_id != channel.id.text() || thread.viewer.unread_count <= 0) continue;
                const auto replies = thread.root.thread ? clamp_count(thread.root.thread->reply_count) : 0;
                // A root that maps to nothing still gets its entry, with an empty preview, because
                // its replies are unread all the same.
                const auto root = map_message(thread.root, **directory, state_->utc_offset);
                out.push_back(activity(server, channel,
                                       ThreadActivityKind::Thread{replies, MessageId(thread.root.id)},
                                       root ? root->text : std::string()));
            }
            // Mentions already announce the channel, so this entry would only repeat them.
            if (channel.unread > 0 && mentions.empty()) {
                out.push_back(activity(server, channel, ThreadActivityKind::UnreadChannel{channel.unread},
                                       messages.empty() ? std::string() : messages.back().text));
            }
        }
    }
    return out;
}

}  // namespace core_guilds_api
