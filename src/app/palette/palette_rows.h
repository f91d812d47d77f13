#pragma once

#include <vector>

#include <QAbstractListModel>

#include "app/palette/palette_items.h"

namespace app::palette {

// The rows the palette shows, for its list. A new set re-signals the changed texts of the rows both
// sets have, and removes or appends the rest at the end; it never resets the list.
class PaletteRows final : public QAbstractListModel {
    Q_OBJECT
public:
    // `head` and `tail` split the label where a place's own name ends, so that the row cuts the name and
    // keeps the server after it in sight; a row of one text has it all in `head`. `label` is the whole label
    // as a screen reader is given it.
    enum Role { LabelRole = Qt::UserRole + 1, KindRole, IconRole, HeadRole, TailRole };

    explicit PaletteRows(QObject* parent = nullptr);

    void set_rows(std::vector<PaletteItem> rows);
    [[nodiscard]] const std::vector<PaletteItem>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<PaletteItem> rows_;
};

}  // namespace app::palette
