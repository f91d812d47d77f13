#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QWindow>

#include "app/palette/palette_items.h"
#include "app/palette/palette_rows.h"
#include "framework/entity.h"
#include "framework/subscription.h"

namespace app::palette {

// The "Go to" dialog: a search text over the rows that match it. Every change of the guilds
// or the stream, and every keystroke, rebuilds the rows; a confirmed row closes the dialog
// and hands its pick on. It never changes the guilds, the stream or the settings itself.
class Palette final : public framework::Entity {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaletteViewModel)
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows_model CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    using OnPick = std::function<void(const PalettePick&)>;

    // Opens a palette as a dialog of `window`, which owns it from then on.
    static Palette* open(QWindow& window, core_guilds::Guilds& guilds, feature_room::Transmit& transmit,
                         bool dark, OnPick on_pick);

    Palette(core_guilds::Guilds& guilds, feature_room::Transmit& transmit, bool dark, OnPick on_pick,
            QObject* parent = nullptr);

    Q_INVOKABLE void set_query(const QString& query);
    // The row at `index` of the shown rows; past the end nothing happens.
    Q_INVOKABLE void confirm(int index);

    [[nodiscard]] const QString& query() const { return query_; }
    [[nodiscard]] const std::vector<PaletteItem>& shown() const { return rows_->rows(); }
    [[nodiscard]] bool empty() const { return shown().empty(); }

private:
    void render();
    QAbstractItemModel* rows_model() const { return rows_; }

    framework::Subscriptions observations_;
    QString query_;
    QPointer<core_guilds::Guilds> guilds_;
    QPointer<feature_room::Transmit> transmit_;
    bool dark_ = false;
    OnPick on_pick_;
    PaletteRows* rows_;
};

}  // namespace app::palette
