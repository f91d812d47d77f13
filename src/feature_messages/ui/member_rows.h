#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <vector>

#include "core_guilds/ids.h"

namespace feature_messages::ui {

// One row of the members panel: a section head or a person.
struct MemberRow {
    enum class Kind : std::uint8_t { Section = 0, Person = 1 };
    Kind kind = Kind::Person;
    const char* section = "";  // a head's catalog key
    core_guilds::PersonId person;
    QString label;  // "You" for the signed-in person, else the name
    QString name;   // the person's display name, for the initials
    bool own = false;
    QString room;  // the room's name for a person in a room who is not live
    bool live = false;

    // The element id: the head's catalog key, or "members-" and the person's id.
    [[nodiscard]] QString key() const;
    [[nodiscard]] bool same_key(const MemberRow& other) const;
    bool operator==(const MemberRow& other) const;
};

// The members panel's rows for a list view. A new list keeps the rows it shares with the old one at
// both ends, so the changed run between them goes out and in as one removal and one insertion, and a kept
// row whose texts changed signals them: delegates of the rest live on, and no change resets the view.
class MemberRows final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    void set_rows(std::vector<MemberRow> rows);
    [[nodiscard]] const std::vector<MemberRow>& rows() const { return rows_; }
    [[nodiscard]] int count() const { return static_cast<int>(rows_.size()); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<MemberRow> rows_;
};

}  // namespace feature_messages::ui
