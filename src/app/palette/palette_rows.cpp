#include "app/palette/palette_rows.h"

#include "ui_kit/i18n/isolates.h"

namespace app::palette {
namespace {

// How long the place's name is where it leads the label, as filled (isolated when written right to
// left); 0 where the row does not split. Both catalogs start the place's label with it; one that did not
// would show whole in the head.
qsizetype name_length(const PaletteItem& row) {
    if (row.name.isEmpty()) return 0;
    const QString filled = ui_kit::i18n::isolated(row.name);
    return row.label.startsWith(filled) ? filled.size() : 0;
}

}  // namespace

PaletteRows::PaletteRows(QObject* parent) : QAbstractListModel(parent) {}

void PaletteRows::set_rows(std::vector<PaletteItem> rows) {
    // Rows beyond the new length go, and new ones are added at the end; the rest change in place. No
    // reset: a list view cancels its pending delegate by the old row then, which the new list may lack.
    const auto now = static_cast<int>(rows.size());
    const auto before = static_cast<int>(rows_.size());
    if (now < before) {
        beginRemoveRows({}, now, before - 1);
        rows_.resize(rows.size());
        endRemoveRows();
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto& old = rows_[i];
        auto& fresh = rows[i];
        const bool same = old.label == fresh.label && old.kind == fresh.kind && old.icon == fresh.icon &&
                          old.name == fresh.name;
        old = std::move(fresh);
        if (!same) {
            const auto at = index(static_cast<int>(i));
            emit dataChanged(at, at, {LabelRole, KindRole, IconRole, HeadRole, TailRole});
        }
    }
    if (now > before) {
        beginInsertRows({}, before, now - 1);
        for (std::size_t i = rows_.size(); i < rows.size(); ++i) rows_.push_back(std::move(rows[i]));
        endInsertRows();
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
            return ui_kit::i18n::without_isolates(row.label);
        case KindRole:
            return row.kind;
        case IconRole:
            return row.icon;
        case HeadRole:
            return name_length(row) > 0 ? row.name : row.label;
        case TailRole: {
            // Read left to right, as the row is, whatever script the server's name is in: the server comes
            // isolated, so the separator leads it, beside the name.
            const qsizetype length = name_length(row);
            return length > 0 ? row.label.mid(length) : QString();
        }
        default:
            return {};
    }
}

QHash<int, QByteArray> PaletteRows::roleNames() const {
    return {
        {LabelRole, "label"}, {KindRole, "kind"}, {IconRole, "icon"}, {HeadRole, "head"}, {TailRole, "tail"}};
}

}  // namespace app::palette
