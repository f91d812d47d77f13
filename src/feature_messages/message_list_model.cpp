#include "feature_messages/message_list_model.h"

#include "feature_messages/conversation.h"

namespace feature_messages {
namespace {

const auto kNoRows = std::make_shared<const std::vector<core_guilds::Message>>();

}  // namespace

MessageListModel::MessageListModel(Rules rules, QObject* parent)
    : QAbstractListModel(parent), rules_(rules), rows_(kNoRows) {}

std::vector<RowValues> MessageListModel::values_of(const std::vector<core_guilds::Message>& rows,
                                                   const ListInputs& inputs) const {
    std::vector<RowValues> values;
    values.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto context = rules_ == Rules::Channel
                                 ? row::row_context(rows, i, inputs.days, inputs.last_read)
                                 : row::thread_context(rows, i);
        values.push_back(row_values(*context, inputs.people));
    }
    return values;
}

void MessageListModel::reset(SharedRows rows, ListInputs inputs) {
    beginResetModel();
    rows_ = rows ? std::move(rows) : kNoRows;
    inputs_ = std::move(inputs);
    values_ = values_of(*rows_, inputs_);
    endResetModel();
}

void MessageListModel::show(SharedRows rows, ListInputs inputs) {
    if (!rows) rows = kNoRows;
    auto fresh = values_of(*rows, inputs);
    const auto diff = conversation::diff_rows(*rows_, *rows);
    rows_ = std::move(rows);
    inputs_ = std::move(inputs);
    std::size_t range_begin = 0;
    std::size_t range_end = 0;
    if (diff) {
        const auto old_count = diff->old_end - diff->start;
        const auto new_count = diff->new_end - diff->start;
        const auto start = static_cast<int>(diff->start);
        if (old_count != new_count) {
            if (old_count > 0) {
                beginRemoveRows({}, start, static_cast<int>(diff->old_end) - 1);
                values_.erase(values_.begin() + start, values_.begin() + static_cast<int>(diff->old_end));
                endRemoveRows();
            }
            if (new_count > 0) {
                beginInsertRows({}, start, static_cast<int>(diff->new_end) - 1);
                values_.insert(values_.begin() + start, fresh.begin() + start,
                               fresh.begin() + static_cast<int>(diff->new_end));
                endInsertRows();
            }
            range_begin = diff->start;
            range_end = diff->new_end;
        }
    }
    // Rows inside an equal-count range and every row outside the spliced one:
    // only the roles whose values moved are signalled.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (i >= range_begin && i < range_end) continue;
        signal_changes(static_cast<int>(i), fresh[i]);
    }
}

void MessageListModel::signal_changes(int row, const RowValues& fresh) {
    auto& held = values_[static_cast<std::size_t>(row)];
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
    return values_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(role - IdRole)];
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return message_role_names();
}

}  // namespace feature_messages
