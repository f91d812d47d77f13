#include "feature_messages/ui/member_rows.h"

#include <cstring>

namespace feature_messages::ui {
namespace {

enum Role : int { Key = Qt::UserRole, Section, Label, Name, Own, Room, Live };

}  // namespace

QString MemberRow::key() const {
    if (kind == Kind::Section) return QString::fromLatin1(section);
    return QStringLiteral("members-") + QString::fromStdString(person.text());
}

bool MemberRow::same_key(const MemberRow& other) const {
    if (kind != other.kind) return false;
    return kind == Kind::Section ? std::strcmp(section, other.section) == 0 : person == other.person;
}

bool MemberRow::operator==(const MemberRow& other) const {
    return same_key(other) && label == other.label && name == other.name && own == other.own &&
           room == other.room && live == other.live;
}

void MemberRows::set_rows(std::vector<MemberRow> next) {
    const std::size_t before = rows_.size();
    std::size_t head = 0;
    while (head < rows_.size() && head < next.size() && rows_[head].same_key(next[head])) ++head;
    std::size_t tail = 0;
    while (tail < rows_.size() - head && tail < next.size() - head &&
           rows_[rows_.size() - 1 - tail].same_key(next[next.size() - 1 - tail])) {
        ++tail;
    }
    const auto kept_changed = [&](std::size_t old_at, std::size_t new_at) {
        if (rows_[old_at] == next[new_at]) return;
        rows_[old_at] = std::move(next[new_at]);
        emit dataChanged(index(static_cast<int>(old_at)), index(static_cast<int>(old_at)));
    };
    for (std::size_t i = 0; i < head; ++i) kept_changed(i, i);
    for (std::size_t i = 1; i <= tail; ++i) kept_changed(rows_.size() - i, next.size() - i);

    const auto first = static_cast<int>(head);
    if (rows_.size() > head + tail) {
        beginRemoveRows({}, first, static_cast<int>(rows_.size() - tail) - 1);
        rows_.erase(rows_.begin() + first, rows_.end() - static_cast<std::ptrdiff_t>(tail));
        endRemoveRows();
    }
    if (next.size() > head + tail) {
        beginInsertRows({}, first, static_cast<int>(next.size() - tail) - 1);
        rows_.insert(rows_.begin() + first, std::make_move_iterator(next.begin() + first),
                     std::make_move_iterator(next.end() - static_cast<std::ptrdiff_t>(tail)));
        endInsertRows();
    }
    if (rows_.size() != before) emit countChanged();
}

int MemberRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant MemberRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const MemberRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Key:
            return row.key();
        case Section:
            return row.kind == MemberRow::Kind::Section;
        case Label:
            return row.label;
        case Name:
            return row.name;
        case Own:
            return row.own;
        case Room:
            return row.room;
        case Live:
            return row.live;
        default:
            return {};
    }
}

QHash<int, QByteArray> MemberRows::roleNames() const {
    return {{Key, "key"}, {Section, "section"}, {Label, "label"}, {Name, "name"},
            {Own, "own"}, {Room, "room"},       {Live, "live"}};
}

}  // namespace feature_messages::ui
