/*
 * Keeps the list of member rows, sections and people, behind an item model. set_rows matches the
 * new list with the shown one by key from both ends, updates the rows that stay and replaces the
 * stretch between, so a view can keep the rest. Rows carry no names: data() looks them up in
 * people_ when asked, which is why set_rows must also compare the old and new people and labels to
 * find rows whose text changed.
 */
#include "feature_messages/ui/member_rows.h"

#include <cstring>

#include "ui_kit/i18n/translations.h"

namespace feature_messages::ui {
namespace {

enum Role : int { Key = Qt::UserRole, Section, Label, Name, Own, Room, Live };

}  // namespace

QString MemberRow::key() const {
    if (kind == Kind::Section) return QString::fromLatin1(section);
    return QStringLiteral("members-") + QString::fromStdString(person.text());
}

// Identity only: a row that differs just in room or live keeps its place and is updated there.
// Section names are C strings, so strcmp compares their text, not their addresses.
bool MemberRow::same_key(const MemberRow& other) const {
    if (kind != other.kind) return false;
    return kind == Kind::Section ? std::strcmp(section, other.section) == 0 : person == other.person;
}

bool MemberRow::operator==(const MemberRow& other) const {
    return same_key(other) && room == other.room && live == other.live;
}

// The name pointer is null for someone not found in people_, which name_of turns into someone_.
MemberRows::Named MemberRows::named(const MemberRow& row) const {
    if (row.kind == MemberRow::Kind::Section) return {};
    const core_guilds::Person* person = people_.find(row.person);
    return {person ? &person->name : nullptr, people_.me() == row.person};
}

QString MemberRows::name_of(const Named& named) const {
    return named.name ? QString::fromStdString(*named.name) : someone_;
}

void MemberRows::set_rows(std::vector<MemberRow> next, People people) {
    QString you = ui_kit::i18n::t("guilds.you");
    QString someone = ui_kit::i18n::t("app.someone");
    // Names are compared only where they may differ: other people, or another language.
    const bool renamed = people != people_;
    const bool relabelled = you != you_ || someone != someone_;
    // Swapped in before the comparison because named() reads these members; the old values are
    // kept to compare with.
    const People before_people = std::exchange(people_, std::move(people));
    const QString before_you = std::exchange(you_, std::move(you));
    const QString before_someone = std::exchange(someone_, std::move(someone));

    const std::size_t before = rows_.size();
    std::size_t head = 0;
    while (head < rows_.size() && head < next.size() && rows_[head].same_key(next[head])) ++head;
    std::size_t tail = 0;
    // Stopping at head keeps a row from counting twice. From A B C D to A X C D, head is 1 and
    // tail is 2, so only B is removed and X inserted at 1.
    while (tail < rows_.size() - head && tail < next.size() - head &&
           rows_[rows_.size() - 1 - tail].same_key(next[next.size() - 1 - tail])) {
        ++tail;
    }
    const auto texts_changed = [&](const MemberRow& old_row, const MemberRow& new_row) {
        if (!(old_row == new_row)) return true;
        if (new_row.kind == MemberRow::Kind::Section || (!renamed && !relabelled)) return false;
        const Named now = named(new_row);
        if (!renamed) return (now.own && before_you != you_) || (!now.name && before_someone != someone_);
        const core_guilds::Person* was = before_people.find(old_row.person);
        const bool was_own = before_people.me() == old_row.person;
        if (was_own != now.own || (was == nullptr) != (now.name == nullptr)) return true;
        if (now.own && before_you != you_) return true;
        return now.name ? was->name != *now.name : before_someone != someone_;
    };
    const auto kept = [&](std::size_t old_at, std::size_t new_at) {
        const bool changed = texts_changed(rows_[old_at], next[new_at]);
        // Stored before the signal, since a view may read the row again while dataChanged is being
        // handled.
        rows_[old_at] = std::move(next[new_at]);
        if (changed) emit dataChanged(index(static_cast<int>(old_at)), index(static_cast<int>(old_at)));
    };
    // Kept rows are settled while rows_ still has its old length, so both ends count from the old
    // positions.
    for (std::size_t i = 0; i < head; ++i) kept(i, i);
    for (std::size_t i = 1; i <= tail; ++i) kept(rows_.size() - i, next.size() - i);

    const auto first = static_cast<int>(head);
    if (rows_.size() > head + tail) {
        // The last row is inclusive: with 4 old rows, head 1 and tail 2, it is 4 - 2 - 1 = 1, so
        // just row 1 goes.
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
    // Replacing one row by another leaves the count as it was and sends nothing here.
    if (rows_.size() != before) emit countChanged();
}

int MemberRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant MemberRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const MemberRow& row = rows_[static_cast<std::size_t>(index.row())];
    const bool person = row.kind == MemberRow::Kind::Person;
    switch (role) {
        case Key:
            return row.key();
        case Section:
            return !person;
        // Label gives you_ for the signed-in person, while Name still gives their own name.
        case Label: {
            if (!person) return QString();
            const Named found = named(row);
            return found.own ? you_ : name_of(found);
        }
        case Name:
            return person ? name_of(named(row)) : QString();
        case Own:
            return person && people_.me() == row.person;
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
