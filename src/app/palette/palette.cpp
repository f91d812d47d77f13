/*
 * Keeps a searchable list in step with the guilds and the stream, and turns an Enter or a click
 * into one pick for the caller. A change or a keystroke runs render(), which rebuilds and filters
 * the items, stamps rows whose pick changed at their index and re-places the mark. Key and click
 * both end in confirm(), which closes the dialog before it calls the handler.
 */
#include "app/palette/palette.h"

#include <algorithm>

#include "ui_kit/dialogs/dialog_stack.h"

namespace app::palette {
namespace {

const QUrl kView(QStringLiteral("qrc:/qt/qml/Tavix/Palette/qml/PaletteView.qml"));

}  // namespace

Palette* Palette::open(QWindow& window, core_guilds::Guilds& guilds, feature_room::Transmit& transmit,
                       bool dark, const framework::Clock& clock, OnPick on_pick) {
    auto* palette = new Palette(guilds, transmit, dark, clock, std::move(on_pick));
    ui_kit::dialogs::DialogStack::of(window).open(palette, kView);
    return palette;
}

Palette::Palette(core_guilds::Guilds& guilds, feature_room::Transmit& transmit, bool dark,
                 const framework::Clock& clock, OnPick on_pick, QObject* parent)
    : Entity(parent),
      guilds_(&guilds),
      transmit_(&transmit),
      dark_(dark),
      clock_(&clock),
      on_pick_(std::move(on_pick)),
      rows_(new PaletteRows(this)) {
    setObjectName("palette");
    observations_ += framework::observe(guilds, [this] { render(); });
    observations_ += framework::observe(transmit, [this] { render(); });
    render(true);
    mark(0);
}

void Palette::set_query(const QString& query) {
    framework::update([&] {
        if (query == query_) return;
        query_ = query;
        // render() lets the mark follow its old row; mark(0) then overrides that, so typing starts
        // from the top match.
        render(true);
        mark(0);
    });
}

void Palette::render(bool by_person) {
    if (!guilds_ || !transmit_) return;
    auto items = build_palette_items(*guilds_, *transmit_, dark_);
    std::erase_if(items, [&](const PaletteItem& item) { return !palette_matches(item.label, query_); });
    const auto& before = shown();
    // Compared by index: with no query, joining a room puts three actions on top, Home moves from
    // 0 to 3, and the indexes whose pick differs are stamped. Must precede set_rows(), as `before`
    // refers to the model's own list.
    turned_.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (by_person) {
            turned_[i].reset();
        } else if (i >= before.size() || before[i].pick != items[i].pick) {
            turned_[i] = clock_->now();
        }
    }
    rows_->set_rows(std::move(items));
    keep_mark();
    notify();
}

void Palette::keep_mark() {
    const auto& rows = shown();
    if (rows.empty()) {
        current_ = -1;
        return;
    }
    // marked_ outlives its row: when Transmit turns into Stop, the mark stays at that index over
    // Stop, and goes back to Transmit if that row returns.
    if (marked_) {
        const auto at = std::ranges::find(rows, *marked_, &PaletteItem::pick);
        if (at != rows.end()) {
            current_ = static_cast<int>(at - rows.begin());
            under_.reset();
            return;
        }
    }
    current_ = std::clamp(current_, 0, static_cast<int>(rows.size()) - 1);
    const PalettePick& now_under = rows[static_cast<std::size_t>(current_)].pick;
    if (under_ != now_under) {
        under_ = now_under;
        under_since_ = clock_->now();
        under_met_ = false;
    }
}

void Palette::mark(int index) {
    framework::update([&] {
        const auto& rows = shown();
        current_ = rows.empty() ? -1 : std::clamp(index, 0, static_cast<int>(rows.size()) - 1);
        if (current_ >= 0) marked_ = rows[static_cast<std::size_t>(current_)].pick;
        under_.reset();
        notify();
    });
}

void Palette::press_enter(bool auto_repeat) {
    if (!auto_repeat) confirm();
}

void Palette::confirm() {
    if (current_ < 0 || static_cast<std::size_t>(current_) >= shown().size()) return;
    const PaletteItem& row = shown()[static_cast<std::size_t>(current_)];
    if (under_) {
        // After a change at 0 s, Enter at 0.4 s only meets the row, at 0.9 s it is too early, at
        // 1.2 s it acts. A first Enter at 5 s is held back too; the next one acts.
        const bool seen = under_met_ && clock_->now() - under_since_ >= kSeen;
        under_met_ = true;
        if (!seen) return;
    }
    PalettePick pick = row.pick;
    if (auto* stack = qobject_cast<ui_kit::dialogs::DialogStack*>(parent())) stack->close(this);
    framework::update([&] {
        if (on_pick_) on_pick_(pick);
    });
}

void Palette::confirm(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown().size()) return;
    // Clears under_, so the confirm() below has nothing to wait for.
    mark(index);
    confirm();
}

void Palette::click(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= turned_.size()) return;
    const auto& turned = turned_[static_cast<std::size_t>(index)];
    // Turned at 10.0 s: a click at 10.6 s is dropped, one at 11.0 s goes through.
    if (turned && clock_->now() - *turned < kSeen) return;
    confirm(index);
}

}  // namespace app::palette
