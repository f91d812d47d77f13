#include "app/palette/palette_rows.h"

namespace app::palette {

PaletteRows::PaletteRows(QObject* parent) : QAbstractListModel(parent) {}

void PaletteRows::set_rows(std::vector<PaletteItem> rows) {
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& old = rows_[i];
        auto& now = rows[i];
        const bool same = old.label == now.label && old.kind == now.kind && old.icon == now.icon;
        old = std::move(now);
        if (!same) {
            const auto at = index(static_cast<int>(i));
            emit dataChanged(at, at, {LabelRole, KindRole, IconRole});
        }
    }
}

int PaletteRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PaletteRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case LabelRole:
            return row.label;
        case KindRole:
            return row.kind;
        case IconRole:
            return row.icon;
        default:
            return {};
    }
}

QHash<int, QByteArray> PaletteRows::roleNames() const {
    return {{LabelRole, "label"}, {KindRole, "kind"}, {IconRole, "icon"}};
}

}  // namespace app::palette
