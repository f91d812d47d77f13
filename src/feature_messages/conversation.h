#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core_guilds/model.h"

// The pure list operations behind the message list: folding a fetched page
// into the shown rows, and the one contiguous range in which two lists differ.
namespace feature_messages::conversation {

using Rows = std::vector<core_guilds::Message>;

// Old rows [start, old_end) are replaced by new rows [start, new_end); the rows
// before `start` and after the two ends are equal pairwise.
struct RowDiff {
    std::size_t start = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;
    bool operator==(const RowDiff&) const = default;
};

// Older history outside the page, then the page (each fetched row keeping the
// shown twin's `unread` and its unsent replies), then shown rows after the page
// that it does not list, then every sending or failed row. No id appears twice.
Rows merge_page(const Rows& shown, Rows fetched);

// None when both lists are equal row by row; the shared prefix wins over the suffix.
std::optional<RowDiff> diff_rows(const Rows& old_rows, const Rows& new_rows);

// `old_rows` with the diff's range replaced by the new rows' range.
Rows apply_diff(const Rows& old_rows, const Rows& new_rows, const RowDiff& diff);

// A half-open range of byte offsets into a message's UTF-8 text.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// The row or thread reply with `id`: each row is checked, then its replies, before the next row.
const core_guilds::Message* find_message(const Rows& rows, const core_guilds::MessageId& id);
core_guilds::Message* find_message(Rows& rows, const core_guilds::MessageId& id);

// Every non-overlapping "@" + `name` in `text`, byte for byte, left to right;
// nothing for an empty name.
std::vector<ByteRange> mention_ranges(std::string_view text, std::string_view name);

}  // namespace feature_messages::conversation
