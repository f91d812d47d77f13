/*
 * Merges, compares and searches message lists, working only from the arguments and keeping no
 * state between calls. A diff holds plain indexes, so apply_diff must get the same two lists that
 * diff_rows compared. Merging also descends into the replies of rows found on both sides.
 */
#include "feature_messages/conversation.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

namespace feature_messages::conversation {
namespace {

using core_guilds::Message;
using core_guilds::MessageId;
using core_guilds::SendState;

bool is_sent(const Message& row) {
    return row.send_state == SendState::Sent;
}

// Gives rows.size() when the id is absent, which merge_page tests for.
std::size_t index_of(const Rows& rows, const MessageId& id) {
    const auto it = std::ranges::find(rows, id, &Message::id);
    return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace

Rows merge_page(const Rows& shown, Rows fetched) {
    std::size_t first = 0;
    std::size_t after = shown.size();
    // The page's first and last ids mark the span of shown rows it replaces. With sent rows a b c
    // d and page b x, first is 1 and x is not found, so after stays 4 and the result is a b x. An
    // empty page leaves no sent row.
    if (!shown.empty() && !fetched.empty()) {
        first = index_of(shown, fetched.front().id);
        if (first == shown.size()) first = 0;
        const std::size_t last = index_of(shown, fetched.back().id);
        if (last < shown.size()) after = last + 1;
    }
    // Gathered before the loop below moves the fetched rows away.
    std::unordered_set<MessageId> fetched_ids;
    for (const auto& row : fetched) fetched_ids.insert(row.id);

    Rows merged;
    merged.reserve(shown.size() + fetched.size());
    // A refresh can list a row that the view placed above the page's start (a
    // stored message that replaced its pending row); the page's copy wins.
    for (std::size_t i = 0; i < first; ++i) {
        if (is_sent(shown[i]) && !fetched_ids.contains(shown[i].id)) merged.push_back(shown[i]);
    }
    for (auto& row : fetched) {
        if (const auto twin = std::ranges::find(shown, row.id, &Message::id); twin != shown.end()) {
            row.unread = twin->unread;
            // The same rules apply one level down, so an unsent reply survives a refresh of its
            // thread.
            row.replies = merge_page(twin->replies, std::move(row.replies));
        }
        merged.push_back(std::move(row));
    }
    for (std::size_t i = after; i < shown.size(); ++i) {
        if (is_sent(shown[i]) && !fetched_ids.contains(shown[i].id)) merged.push_back(shown[i]);
    }
    for (const auto& row : shown) {
        // Both loops above skip unsent rows wherever they stood; here they follow the page in
        // their old order.
        if (!is_sent(row)) merged.push_back(row);
    }
    return merged;
}

std::optional<RowDiff> diff_rows(const Rows& old_rows, const Rows& new_rows) {
    const std::size_t shorter = std::min(old_rows.size(), new_rows.size());
    std::size_t start = 0;
    while (start < shorter && old_rows[start] == new_rows[start]) ++start;
    if (start == shorter && old_rows.size() == new_rows.size()) return std::nullopt;
    std::size_t suffix = 0;
    if (start != old_rows.size()) {
        // Keeps the suffix from counting rows the prefix already claimed. For a a a against a a,
        // start is 2 and limit 0, giving {2, 3, 2}; without it old_end would fall below start.
        const std::size_t limit = std::min(old_rows.size() - start, new_rows.size() - start);
        while (suffix < limit &&
               old_rows[old_rows.size() - 1 - suffix] == new_rows[new_rows.size() - 1 - suffix]) {
            ++suffix;
        }
    }
    return RowDiff{start, old_rows.size() - suffix, new_rows.size() - suffix};
}

Rows apply_diff(const Rows& old_rows, const Rows& new_rows, const RowDiff& diff) {
    Rows out(old_rows.begin(), old_rows.begin() + static_cast<std::ptrdiff_t>(diff.start));
    out.insert(out.end(), new_rows.begin() + static_cast<std::ptrdiff_t>(diff.start),
               new_rows.begin() + static_cast<std::ptrdiff_t>(diff.new_end));
    out.insert(out.end(), old_rows.begin() + static_cast<std::ptrdiff_t>(diff.old_end), old_rows.end());
    return out;
}

const Message* find_message(const Rows& rows, const MessageId& id) {
    for (const auto& row : rows) {
        if (row.id == id) return &row;
        if (const auto reply = std::ranges::find(row.replies, id, &Message::id); reply != row.replies.end()) {
            return &*reply;
        }
    }
    return nullptr;
}

Message* find_message(Rows& rows, const MessageId& id) {
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is valid because the caller's rows are mutable. The pointer lasts only
    // until the list reallocates.
    return const_cast<Message*>(find_message(std::as_const(rows), id));
}

std::vector<ByteRange> mention_ranges(std::string_view text, std::string_view name) {
    std::vector<ByteRange> ranges;
    // An empty name would otherwise match every bare "@".
    if (name.empty()) return ranges;
    ranges.reserve(4);
    const std::string pattern = "@" + std::string(name);
    std::size_t at = text.find(pattern);
    while (at != std::string_view::npos) {
        ranges.push_back({at, at + pattern.size()});
        // Resuming behind the match keeps ranges apart: "ana" in "@ana hi @ana" gives {0, 4} and
        // {8, 12}.
        at = text.find(pattern, at + pattern.size());
    }
    return ranges;
}

}  // namespace feature_messages::conversation
