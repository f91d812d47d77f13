/*
 * Edits the held rows in place until they match a new list, telling attached views of each step as
 * it happens. Rows whose key is gone leave first, then a walk from the front of the new list
 * keeps, moves or inserts, so everything before the walk's position is already final. Each
 * removal, move and insertion sits between its begin and end calls, which Qt needs to keep
 * persistent indices and delegates right. Reads turn a role number back into a position in the
 * row's values.
 */
#include "ui_kit/keyed_list_model.h"

#include <QSet>
#include <algorithm>

namespace ui_kit {
namespace {

constexpr int kKeyRole = Qt::UserRole;

std::vector<KeyedListModel::Row> without_repeated_keys(std::vector<KeyedListModel::Row> rows) {
    QSet<QString> seen;
    std::erase_if(rows, [&](const KeyedListModel::Row& row) {
        if (seen.contains(row.key)) return true;
        seen.insert(row.key);
        return false;
    });
    return rows;
}

}  // namespace

KeyedListModel::KeyedListModel(QList<QByteArray> role_names, QObject* parent)
    : QAbstractListModel(parent), role_names_(std::move(role_names)) {}

void KeyedListModel::set_rows(std::vector<Row> next) {
    next = without_repeated_keys(std::move(next));
    const int before = count();

    QSet<QString> wanted;
    for (const auto& row : next) wanted.insert(row.key);
    // Removals first, as runs from the end, so the indices ahead stay valid.
    for (int end = count() - 1; end >= 0;) {
        if (wanted.contains(rows_[end].key)) {
            --end;
            continue;
        }
        int start = end;
        while (start > 0 && !wanted.contains(rows_[start - 1].key)) --start;
        // From a b c d to a d, end stops at 2 and start walks back to 1, so b and c leave in one
        // removal.
        beginRemoveRows({}, start, end);
        rows_.erase(rows_.begin() + start, rows_.begin() + end + 1);
        endRemoveRows();
        end = start - 1;
    }

    QSet<QString> present;
    for (const auto& row : rows_) present.insert(row.key);
    for (int i = 0; i < static_cast<int>(next.size());) {
        if (i < count() && rows_[i].key == next[i].key) {
            update_row(i, std::move(next[i]));
            ++i;
            continue;
        }
        if (present.contains(next[i].key)) {
            // The search can't miss: keys are unique and those before i are settled, so the row
            // lies after i. From a b c to c a b, j is 2 and i is 0; the rotation shifts a and b
            // down one, and both then match without a move.
            const auto from = std::find_if(rows_.begin() + i, rows_.end(),
                                           [&](const Row& row) { return row.key == next[i].key; });
            const int j = static_cast<int>(from - rows_.begin());
            beginMoveRows({}, j, j, {}, i);
            std::rotate(rows_.begin() + i, rows_.begin() + j, rows_.begin() + j + 1);
            endMoveRows();
            update_row(i, std::move(next[i]));
            ++i;
            continue;
        }
        // A run of new keys goes in with one insertion.
        int end = i;
        while (end + 1 < static_cast<int>(next.size()) && !present.contains(next[end + 1].key)) ++end;
        beginInsertRows({}, i, end);
        for (int k = i; k <= end; ++k) rows_.insert(rows_.begin() + k, std::move(next[k]));
        endInsertRows();
        // Keys are read from the model's rows, as those in next have been moved from.
        for (int k = i; k <= end; ++k) present.insert(rows_[k].key);
        i = end + 1;
    }
    if (count() != before) emit countChanged();
}

void KeyedListModel::update_row(int index, Row row) {
    auto& held = rows_[index];
    QList<int> roles;
    for (int r = 0; r < role_names_.size(); ++r) {
        // A missing value counts as invalid, so a row that gains or loses one signals that role.
        const QVariant old_value = r < held.values.size() ? held.values[r] : QVariant();
        const QVariant new_value = r < row.values.size() ? row.values[r] : QVariant();
        if (old_value != new_value) roles.push_back(kKeyRole + 1 + r);
    }
    // Stored before the signal, so that a view reading back at once gets the new values.
    held = std::move(row);
    if (!roles.isEmpty()) emit dataChanged(this->index(index), this->index(index), roles);
}

const KeyedListModel::Row* KeyedListModel::find(const QString& key) const {
    const auto it = std::ranges::find(rows_, key, &Row::key);
    // The pointer leads into the row vector: don't keep it across set_rows.
    return it == rows_.end() ? nullptr : &*it;
}

QVariant KeyedListModel::value(int row, const QByteArray& role) const {
    const auto r = role_names_.indexOf(role);
    if (row < 0 || row >= count() || r < 0 || r >= rows_[row].values.size()) return {};
    return rows_[row].values[r];
}

int KeyedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& row = rows_[index.row()];
    if (role == kKeyRole) return row.key;
    // The first value's role is one past the key's; built-in roles such as Qt::DisplayRole come
    // out negative and give an invalid value.
    const int r = role - kKeyRole - 1;
    if (r < 0 || r >= row.values.size()) return {};
    return row.values[r];
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    QHash<int, QByteArray> names{{kKeyRole, "key"}};
    for (int r = 0; r < role_names_.size(); ++r) names.insert(kKeyRole + 1 + r, role_names_[r]);
    return names;
}

}  // namespace ui_kit
