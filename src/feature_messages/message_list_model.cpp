#include "feature_messages/message_list_model.h"

#include <unordered_set>

#include "feature_messages/conversation.h"

namespace feature_messages {
namespace {

const auto kNoRows = std::make_shared<const std::vector<core_guilds::Message>>();

// The part of `diff` whose rows come or go: the rows at either end of it that keep their id change in place,
// so their delegates (and the keys one of them holds) live on, as a thread's root does beside a new reply.
conversation::RowDiff replaced_range(const std::vector<core_guilds::Message>& old_rows,
                                     const std::vector<core_guilds::Message>& new_rows,
                                     conversation::RowDiff diff) {
    while (diff.start < diff.old_end && diff.start < diff.new_end &&
           old_rows[diff.start].id == new_rows[diff.start].id)
        ++diff.start;
    while (diff.old_end > diff.start && diff.new_end > diff.start &&
           old_rows[diff.old_end - 1].id == new_rows[diff.new_end - 1].id) {
        --diff.old_end;
        --diff.new_end;
    }
    return diff;
}

}  // namespace

MessageListModel::MessageListModel(Rules rules, QObject* parent)
    : QAbstractListModel(parent), rules_(rules), rows_(kNoRows) {}

RowValues MessageListModel::value_at(std::size_t index) const {
    const auto context = rules_ == Rules::Channel
                             ? row::row_context(*rows_, index, inputs_.days, inputs_.last_read, positions_)
                             : row::thread_context(*rows_, index);
    return row_values(*context, inputs_.people);
}

const RowValues& MessageListModel::values_of(std::size_t index) const {
    auto& held = values_[index];
    if (!held) held = std::make_unique<RowValues>(value_at(index));
    return *held;
}

void MessageListModel::take_rows(SharedRows rows) {
    if (rows == rows_) return;
    rows_ = std::move(rows);
    if (rules_ == Rules::Channel) positions_ = row::positions_of(*rows_);
}

void MessageListModel::reset(SharedRows rows, ListInputs inputs) {
    beginResetModel();
    take_rows(rows ? std::move(rows) : kNoRows);
    inputs_ = std::move(inputs);
    values_.clear();
    values_.resize(rows_->size());
    endResetModel();
}

void MessageListModel::show(SharedRows rows, ListInputs inputs) {
    if (!rows) rows = kNoRows;
    const auto diff = conversation::diff_rows(*rows_, *rows);
    const bool inputs_moved = inputs != inputs_;
    if (!diff && !inputs_moved) {
        take_rows(std::move(rows));
        return;
    }
    // Which rows' values may have moved: all of them when the people, the days or the marker
    // did; otherwise the changed range, the row after it (its separator and grouping look
    // at the row above) and the rows quoting a message that came or went.
    std::vector<bool> dirty(rows->size(), inputs_moved);
    if (diff && !inputs_moved) {
        std::unordered_set<core_guilds::MessageId> touched;
        for (auto i = diff->start; i < diff->old_end; ++i) touched.insert((*rows_)[i].id);
        for (auto i = diff->start; i < diff->new_end; ++i) touched.insert((*rows)[i].id);
        for (auto i = diff->start; i <= diff->new_end && i < rows->size(); ++i) dirty[i] = true;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            if (const auto& quoted = (*rows)[i].reply_to; quoted && touched.contains(*quoted))
                dirty[i] = true;
        }
    }
    const conversation::RowDiff replaced =
        diff ? replaced_range(*rows_, *rows, *diff) : conversation::RowDiff{};
    take_rows(std::move(rows));
    inputs_ = std::move(inputs);
    std::size_t inserted_begin = 0;
    std::size_t inserted_end = 0;
    if (replaced.old_end - replaced.start != replaced.new_end - replaced.start) {
        const auto start = static_cast<int>(replaced.start);
        if (replaced.old_end > replaced.start) {
            beginRemoveRows({}, start, static_cast<int>(replaced.old_end) - 1);
            values_.erase(values_.begin() + start, values_.begin() + static_cast<int>(replaced.old_end));
            endRemoveRows();
        }
        if (replaced.new_end > replaced.start) {
            beginInsertRows({}, start, static_cast<int>(replaced.new_end) - 1);
            std::vector<std::unique_ptr<RowValues>> fresh(replaced.new_end - replaced.start);
            values_.insert(values_.begin() + start, std::make_move_iterator(fresh.begin()),
                           std::make_move_iterator(fresh.end()));
            endInsertRows();
        }
        inserted_begin = replaced.start;
        inserted_end = replaced.new_end;
    }
    // An equal-count range and the rows around it: only the roles whose values moved are signalled.
    for (std::size_t i = 0; i < dirty.size(); ++i) {
        if (!dirty[i] || (i >= inserted_begin && i < inserted_end)) continue;
        // A row no view has asked for is worked out from the new rows when one does.
        if (!values_[i]) continue;
        signal_changes(static_cast<int>(i), value_at(i));
    }
}

void MessageListModel::signal_changes(int row, const RowValues& fresh) {
    auto& held = *values_[static_cast<std::size_t>(row)];
    QList<int> roles;
    for (int r = 0; r < kMessageRoleCount; ++r) {
        if (held[static_cast<std::size_t>(r)] != fresh[static_cast<std::size_t>(r)])
            roles.push_back(IdRole + r);
    }
    if (roles.isEmpty()) return;
    held = fresh;
    const auto at = index(row);
    emit dataChanged(at, at, roles);
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(values_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == Qt::DisplayRole) role = TextRole;
    if (role < IdRole || role >= EndRole) return {};
    return values_of(static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(role - IdRole)];
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return message_role_names();
}

}  // namespace feature_messages
