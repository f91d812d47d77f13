#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace ui_kit {

// A list model for QML whose rows keep their identity by a text key: a new list of rows is applied as
// removals, moves and insertions by key, and a kept row signals exactly the roles whose values changed.
// Delegates therefore live on (their animations and hover state too) while the data under them changes.
class KeyedListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Row {
        QString key;
        QList<QVariant> values;  // one per role, in the order of the role names
    };

    // Roles are Qt::UserRole + their position; the role "key" comes first on its own.
    explicit KeyedListModel(QList<QByteArray> role_names, QObject* parent = nullptr);

    // Makes the rows equal to `rows`. A key given twice keeps its first row.
    void set_rows(std::vector<Row> rows);

    [[nodiscard]] int count() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const Row* find(const QString& key) const;
    [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
    // The value of the role named `role` in row `row`; an invalid value when either is unknown.
    [[nodiscard]] QVariant value(int row, const QByteArray& role) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void update_row(int index, Row row);

    QList<QByteArray> role_names_;
    std::vector<Row> rows_;
};

}  // namespace ui_kit
