#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <vector>

#include "core_guilds/ids.h"
#include "feature_messages/people.h"

namespace feature_messages::ui {

// One row of the members panel: a section head or a person. Only what places the row: its name and
// label are read from the people when the view asks for them.
struct MemberRow {
    enum class Kind : std::uint8_t { Section = 0, Person = 1 };
    Kind kind = Kind::Person;
    const char* section = "";  // a head's catalog key
    core_guilds::PersonId person;
    QString room;  // the room's name for a person in a room who is not live; one copy per room
    bool live = false;

    // The element id: the head's catalog key, or "members-" and the person's id.
    [[nodiscard]] QString key() const;
    [[nodiscard]] bool same_key(const MemberRow& other) const;
    bool operator==(const MemberRow& other) const;
};

// The members panel's rows for a list view, named against `people` as they are shown. A new list keeps
// the rows it shares with the old one at both ends, so the changed run between them goes out and in as one
// removal and one insertion, and a kept row whose texts changed signals them: delegates of the rest live
// on, and no change resets the view.
class MemberRows final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    void set_rows(std::vector<MemberRow> rows, People people);
    [[nodiscard]] const std::vector<MemberRow>& rows() const { return rows_; }
    [[nodiscard]] const People& people() const { return people_; }
    [[nodiscard]] int count() const { return static_cast<int>(rows_.size()); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // What a person's row reads from the people and the language.
    struct Named {
        const std::string* name = nullptr;  // null for someone the people do not list
        bool own = false;
    };
    [[nodiscard]] Named named(const MemberRow& row) const;
    [[nodiscard]] QString name_of(const Named& named) const;

    std::vector<MemberRow> rows_;
    People people_;
    QString you_;      // the own row's label
    QString someone_;  // the name of a person the people do not list
};

}  // namespace feature_messages::ui
