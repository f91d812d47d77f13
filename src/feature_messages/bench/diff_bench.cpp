// The row diff and the page merge over a conversation of 10,000 rows.
#include <benchmark/benchmark.h>

#include "feature_messages/conversation.h"

namespace {

using feature_messages::conversation::Rows;

constexpr int kRows = 10'000;

// Ids run from m0 upward without repeats, so a lookup by id has one match. A row whose index
// divides by 50 carries both a reaction and a reply.
Rows conversation(int count) {
    Rows rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        core_guilds::Message m("m" + std::to_string(i), i % 3 == 0 ? "ana" : "bruno", "10:00",
                               "message text number " + std::to_string(i));
        if (i % 10 == 0) m.reactions.push_back({"+1", 2, false});
        if (i % 50 == 0) m.replies.emplace_back("r" + std::to_string(i), "ana", "10:01", "a reply");
        rows.push_back(std::move(m));
    }
    return rows;
}

// The diff of the conversation against a copy that `change` altered.
template <void (*change)(Rows&)>
void Diff(benchmark::State& state) {
    const Rows old_rows = conversation(kRows);
    // Both lists are built and altered before the loop, so only diff_rows is timed.
    Rows new_rows = old_rows;
    change(new_rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(feature_messages::conversation::diff_rows(old_rows, new_rows));
}

void unchanged(Rows&) {}
void one_appended(Rows& rows) {
    // The shared prefix covers all 10,000 old rows, so diff_rows skips its suffix scan.
    rows.emplace_back("new", "ana", "10:02", "the newest message");
}
void one_changed_in_the_middle(Rows& rows) {
    // Row 5000 already holds a "+1" from the builder. Once it differs, the prefix scan stops there
    // and the suffix scan covers the 4,999 rows behind it.
    rows[kRows / 2].set_reaction("+1", true);
}

BENCHMARK(Diff<unchanged>)->Name("DiffEqual");
BENCHMARK(Diff<one_appended>)->Name("DiffOneAppended");
BENCHMARK(Diff<one_changed_in_the_middle>)->Name("DiffOneChangedInTheMiddle");

void MergeLatestPage(benchmark::State& state) {
    const Rows shown = conversation(kRows);
    const Rows page(shown.end() - 50, shown.end());
    // The page is passed by value, so copying its 50 rows counts in each timing.
    for (auto _ : state) benchmark::DoNotOptimize(feature_messages::conversation::merge_page(shown, page));
}
BENCHMARK(MergeLatestPage);

}  // namespace

BENCHMARK_MAIN();
