#include "app/palette/palette.h"

#include "ui_kit/dialogs/dialog_stack.h"

namespace app::palette {
namespace {

const QUrl kView(QStringLiteral("qrc:/qt/qml/Tavix/Palette/qml/PaletteView.qml"));

}  // namespace

Palette* Palette::open(QWindow& window, core_guilds::Guilds& guilds, feature_room::Transmit& transmit,
                       bool dark, OnPick on_pick) {
    auto* palette = new Palette(guilds, transmit, dark, std::move(on_pick));
    ui_kit::dialogs::DialogStack::of(window).open(palette, kView);
    return palette;
}

Palette::Palette(core_guilds::Guilds& guilds, feature_room::Transmit& transmit, bool dark, OnPick on_pick,
                 QObject* parent)
    : Entity(parent),
      guilds_(&guilds),
      transmit_(&transmit),
      dark_(dark),
      on_pick_(std::move(on_pick)),
      rows_(new PaletteRows(this)) {
    setObjectName("palette");
    observations_ += framework::observe(guilds, [this] { render(); });
    observations_ += framework::observe(transmit, [this] { render(); });
    render();
}

void Palette::set_query(const QString& query) {
    framework::update([&] {
        if (query == query_) return;
        query_ = query;
        render();
    });
}

void Palette::render() {
    if (!guilds_ || !transmit_) return;
    auto items = build_palette_items(*guilds_, *transmit_, dark_);
    std::erase_if(items, [&](const PaletteItem& item) { return !palette_matches(item.label, query_); });
    rows_->set_rows(std::move(items));
    notify();
}

void Palette::confirm(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown().size()) return;
    PalettePick pick = shown()[static_cast<std::size_t>(index)].pick;
    if (auto* stack = qobject_cast<ui_kit::dialogs::DialogStack*>(parent())) stack->close(this);
    framework::update([&] {
        if (on_pick_) on_pick_(pick);
    });
}

}  // namespace app::palette
