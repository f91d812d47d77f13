/*
 * Checks the functions that work on plain lists of message rows, without a view or a source.
 * diff_rows is tested with a table of named cases and then over all pairs of short lists, each
 * time by feeding its splice to apply_diff and comparing the outcome with the new rows. merge_page
 * is tested for the order of ids it gives and for what a shown row keeps when a fetched copy
 * replaces it. mention_ranges is tested for exact byte offsets.
 */
#include "feature_messages/conversation.h"

#include <gmock/gmock.h>

#include "feature_messages/tests/rows.h"

namespace feature_messages::conversation {
namespace {

using core_guilds::Message;
using core_guilds::SendState;
using ::testing::ElementsAre;
using testing::ids_of;
using testing::msg;
using testing::msgs;

// Keeps the id and alters the text, so a case can tell a changed row from a different one.
Message changed(Message m) {
    m.text += "'";
    return m;
}

TEST(DiffRowsTest, SpliceTable) {
    const Message a = msg("a"), b = msg("b"), c = msg("c");
    // Each variant differs from b in one field other than the text, which shows that the diff
    // compares whole messages, not ids or texts.
    Message b_reacted = b;
    b_reacted.reactions.push_back({"+1", 1, false});
    Message b_replied = b;
    b_replied.replies.push_back(msg("r"));
    Message b_unread = b;
    b_unread.unread = true;
    struct Case {
        const char* name;
        Rows old_rows;
        Rows new_rows;
        std::optional<RowDiff> diff;
    };
    // RowDiff reads start, old_end, new_end: old rows from start up to old_end give way to new
    // rows from start up to new_end. For {a, a} to {a, a, a} the common prefix takes both old
    // rows, so nothing is left for a suffix and the insertion lands at the end, {2, 2, 3}.
    const std::vector<Case> cases = {
        {"both empty", {}, {}, std::nullopt},
        {"equal", {a, b, c}, {a, b, c}, std::nullopt},
        {"from nothing", {}, {a, b}, RowDiff{0, 0, 2}},
        {"to nothing", {a, b}, {}, RowDiff{0, 2, 0}},
        {"middle text", {a, b, c}, {a, changed(b), c}, RowDiff{1, 2, 2}},
        {"middle reaction count", {a, b, c}, {a, b_reacted, c}, RowDiff{1, 2, 2}},
        {"middle thread reply", {a, b, c}, {a, b_replied, c}, RowDiff{1, 2, 2}},
        {"middle unread flag", {a, b, c}, {a, b_unread, c}, RowDiff{1, 2, 2}},
        {"appended", {a, b}, {a, b, c}, RowDiff{2, 2, 3}},
        {"prepended", {b, c}, {a, b, c}, RowDiff{0, 0, 1}},
        {"prefix wins over suffix", {a, a}, {a, a, a}, RowDiff{2, 2, 3}},
        {"one row to two", {a}, {a, a}, RowDiff{1, 1, 2}},
        {"last removed", {a, b, c}, {a, b}, RowDiff{2, 3, 2}},
        {"all replaced", {a, b}, {c}, RowDiff{0, 2, 1}},
    };
    // Here c is the case and hides the message c declared above.
    for (const auto& c : cases) {
        const auto diff = diff_rows(c.old_rows, c.new_rows);
        EXPECT_EQ(diff, c.diff) << c.name;
        if (diff) {
            EXPECT_EQ(apply_diff(c.old_rows, c.new_rows, *diff), c.new_rows) << c.name;
        }
    }
}

// Every pair of short lists over a small alphabet: the splice turns the old rows into the new ones
// and never covers a row that the two lists share at the same place from either end.
TEST(DiffRowsTest, ApplyingTheSpliceGivesTheNewRows) {
    const std::vector<Message> alphabet = {msg("a"), msg("b"), msg("c")};
    std::vector<Rows> lists = {{}};
    for (int length = 1; length <= 4; ++length) {
        // Gathered apart from lists, because growing lists inside the loop over it would
        // invalidate the loop's iterators.
        std::vector<Rows> longer;
        for (const auto& list : lists) {
            // Only lists of the previous length are extended, so each list arises once: 1 + 3 + 9
            // + 27 + 81 = 121 lists, or 14641 pairs.
            if (static_cast<int>(list.size()) != length - 1) continue;
            for (const auto& m : alphabet) {
                auto next = list;
                next.push_back(m);
                longer.push_back(std::move(next));
            }
        }
        lists.insert(lists.end(), longer.begin(), longer.end());
    }
    for (const auto& old_rows : lists) {
        for (const auto& new_rows : lists) {
            const auto diff = diff_rows(old_rows, new_rows);
            if (!diff) {
                EXPECT_EQ(old_rows, new_rows);
                continue;
            }
            // Assertions rather than expectations, since the lines below index the rows with these
            // bounds.
            ASSERT_LE(diff->start, diff->old_end);
            ASSERT_LE(diff->start, diff->new_end);
            ASSERT_LE(diff->old_end, old_rows.size());
            ASSERT_LE(diff->new_end, new_rows.size());
            EXPECT_EQ(apply_diff(old_rows, new_rows, *diff), new_rows);
            // When both sides hold rows, their first rows must differ and so must their last, or
            // the splice could be shorter. A pure insertion or removal has an empty side and
            // nothing to compare.
            if (diff->start < diff->old_end && diff->start < diff->new_end) {
                EXPECT_NE(old_rows[diff->start], new_rows[diff->start]);
                EXPECT_NE(old_rows[diff->old_end - 1], new_rows[diff->new_end - 1]);
            }
        }
    }
}

TEST(MergePageTest, MergeTable) {
    struct Case {
        const char* name;
        Rows shown;
        Rows fetched;
        std::vector<std::string> merged;
    };
    const Message p = msg("p", "me", SendState::Sending);
    const Message f = msg("f", "me", SendState::Failed);
    // Shown rows ahead of the page's first id stay above it, and unsent rows sink below it. In the
    // last case the page starts at b, so a and m stand before it, but m is also in the page and is
    // kept only there: a, b, m.
    const std::vector<Case> cases = {
        {"pending stays below the page", {p}, msgs({"x", "y"}), {"x", "y", "p"}},
        {"older history kept", msgs({"a", "b", "c", "d"}), msgs({"c", "d", "e"}), {"a", "b", "c", "d", "e"}},
        {"nothing shared", msgs({"a", "b"}), msgs({"x", "y"}), {"x", "y"}},
        {"row after the page kept", msgs({"a", "b", "c"}), msgs({"a", "b"}), {"a", "b", "c"}},
        {"failed row goes to the bottom",
         {msg("a"), f, msg("b")},
         msgs({"a", "b", "c"}),
         {"a", "b", "c", "f"}},
        {"empty page empties the sent rows", {msg("a"), p}, {}, {"p"}},
        // A stored message placed where its pending row was, above the rows the page starts with.
        {"no id twice", msgs({"a", "m", "b"}), msgs({"b", "m"}), {"a", "b", "m"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids_of(merge_page(c.shown, c.fetched)), c.merged) << c.name;
}

TEST(MergePageTest, FetchedRowsKeepTheShownReadStateAndUnsentReplies) {
    Rows shown = msgs({"a", "c", "d"});
    shown[1].unread = true;
    shown[2].unread = false;
    // The shown copy has one stored reply and one still being sent; the fetched copy knows r1 and
    // r2. The merge takes the fetched replies and puts the unsent one after them.
    shown[2].replies = {msg("r1"), msg("local-1", "me", SendState::Sending)};
    Rows fetched = msgs({"c", "d", "e"});
    fetched[0].unread = false;
    fetched[1].unread = true;
    fetched[1].replies = {msg("r1"), msg("r2")};
    const auto merged = merge_page(shown, fetched);
    ASSERT_EQ(ids_of(merged), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_TRUE(merged[1].unread);
    EXPECT_FALSE(merged[2].unread);
    EXPECT_EQ(ids_of(merged[2].replies), (std::vector<std::string>{"r1", "r2", "local-1"}));
}

TEST(MentionRangesTest, FindsEachMentionByteForByte) {
    // Offsets count bytes, include the @ and stop one past the name: the first @ is byte 3, and
    // four bytes on is 7.
    EXPECT_THAT(mention_ranges("oi @Ana e @Ana", "Ana"), ElementsAre(ByteRange{3, 7}, ByteRange{10, 14}));
    // No word boundary is asked for after the name, so the start of a longer name matches too.
    EXPECT_THAT(mention_ranges("@Anabela", "Ana"), ElementsAre(ByteRange{0, 4}));
    EXPECT_THAT(mention_ranges("@ana", "Ana"), ::testing::IsEmpty());
    // An empty name matches nothing, rather than every @.
    EXPECT_THAT(mention_ranges("@Ana", ""), ::testing::IsEmpty());
    EXPECT_THAT(mention_ranges("ninguém", "Ana"), ::testing::IsEmpty());
    // "é" takes two bytes, so the @ is at byte 3 and the four bytes of "@Zé" end at 7.
    EXPECT_THAT(mention_ranges("é @Zé", "Zé"), ElementsAre(ByteRange{3, 7}));
}

}  // namespace
}  // namespace feature_messages::conversation
