#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QWindow>

#include "app/palette/palette_items.h"
#include "app/palette/palette_rows.h"
#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/subscription.h"

namespace app::palette {

// The "Go to" dialog: a search text over the rows that match it, one of them marked. Every change of the
// guilds or the stream, and every keystroke, rebuilds the rows; a confirmed row closes the dialog and hands
// its pick on. It never changes the guilds, the stream or the settings itself.
//
// The mark holds the row the person put it on (by its pick, wherever the row goes) and Enter acts on that
// row. A row that turns into another under the mark (the stream's row as the stream goes live) is not the
// one the key was pressed for: Enter leaves it until it has been seen, which takes an Enter that met it and
// a second since it changed, or the mark put on it again. A click leaves a row that turned into another
// less than a second before.
class Palette final : public framework::Entity {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaletteViewModel)
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows_model CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
public:
    using OnPick = std::function<void(const PalettePick&)>;

    // How long a row that changed under the mark shows before an Enter may act on it: longer than a
    // person takes to see the change and answer it.
    static constexpr auto kSeen = std::chrono::seconds(1);

    // Opens a palette as a dialog of `window`, which owns it from then on.
    static Palette* open(QWindow& window, core_guilds::Guilds& guilds, feature_room::Transmit& transmit,
                         bool dark, const framework::Clock& clock, OnPick on_pick);

    Palette(core_guilds::Guilds& guilds, feature_room::Transmit& transmit, bool dark,
            const framework::Clock& clock, OnPick on_pick, QObject* parent = nullptr);

    // Typing: the rows that match, the first marked.
    Q_INVOKABLE void set_query(const QString& query);
    // The person puts the mark on the row at `index`, kept within the rows.
    Q_INVOKABLE void mark(int index);
    // Enter: the marked row, unless it changed under the mark (see above). A repeat of a held Enter (as the
    // kit marks it) does nothing.
    Q_INVOKABLE void press_enter(bool auto_repeat);
    // The row at `index`, marked at once; past the end nothing happens.
    Q_INVOKABLE void confirm(int index);
    // A click on the row at `index`: confirms it unless it turned into another under the pointer.
    Q_INVOKABLE void click(int index);

    [[nodiscard]] const QString& query() const { return query_; }
    [[nodiscard]] const std::vector<PaletteItem>& shown() const { return rows_->rows(); }
    [[nodiscard]] bool empty() const { return shown().empty(); }
    // The marked row's index in `shown()`; -1 with no rows.
    [[nodiscard]] int current() const { return current_; }

private:
    // The marked row, on the same terms as Enter.
    void confirm();
    // `by_person`: the rows change because the person opened the palette or typed, which they see coming.
    void render(bool by_person = false);
    // After a render: the mark follows the row it was put on, or stays where it was over whatever row now
    // stands there.
    void keep_mark();
    QAbstractItemModel* rows_model() const { return rows_; }

    framework::Subscriptions observations_;
    QString query_;
    QPointer<core_guilds::Guilds> guilds_;
    QPointer<feature_room::Transmit> transmit_;
    bool dark_ = false;
    const framework::Clock* clock_;
    OnPick on_pick_;
    PaletteRows* rows_;
    // For each shown row, when the guilds or the stream turned it into what it shows; none for a row the
    // person's opening or typing brought.
    std::vector<std::optional<framework::Instant>> turned_;

    int current_ = -1;
    // What the person marked.
    std::optional<PalettePick> marked_;
    // The row under the mark when it is not the marked one, since when, and whether an Enter met it.
    std::optional<PalettePick> under_;
    framework::Instant under_since_;
    bool under_met_ = false;
};

}  // namespace app::palette
