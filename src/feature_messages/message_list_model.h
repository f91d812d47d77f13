#pragma once

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

#include "core_guilds/model.h"
#include "feature_messages/calendar_day.h"
#include "feature_messages/row_roles.h"
#include "framework/globals.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages {

// A shared row list; never changed while shared.
using SharedRows = std::shared_ptr<const std::vector<core_guilds::Message>>;

// The language switch count the ready-made texts were made at; 0 before translations exist.
inline int labels_revision() {
    const auto* translations = framework::try_global<ui_kit::i18n::Translations>();
    return translations == nullptr ? 0 : translations->revision();
}

// What the derived roles depend on besides the rows themselves.
struct ListInputs {
    People people;
    ReferenceDays days;
    std::optional<core_guilds::MessageId> last_read;
    // Taken when the inputs are: after a language switch every row's texts are made anew.
    int labels = labels_revision();
    bool operator==(const ListInputs&) const = default;
};

// The rows of the conversation (or of one thread: its root, then its replies)
// for a list view. A change of rows becomes one splice of the changed range,
// as dataChanged when the counts match, so delegates outlive in-place edits;
// derived roles of the other rows re-signal only when their values change.
class MessageListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Rules : std::uint8_t { Channel, Thread };

    explicit MessageListModel(Rules rules, QObject* parent = nullptr);

    // Every row anew (a first load, a cleared view).
    void reset(SharedRows rows, ListInputs inputs);
    // Only what differs from the rows shown.
    void show(SharedRows rows, ListInputs inputs);

    [[nodiscard]] const SharedRows& rows() const { return rows_; }
    [[nodiscard]] const ListInputs& inputs() const { return inputs_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    [[nodiscard]] RowValues value_at(std::size_t index) const;
    [[nodiscard]] const RowValues& values_of(std::size_t index) const;
    void take_rows(SharedRows rows);
    void signal_changes(int row, const RowValues& fresh);

    Rules rules_;
    SharedRows rows_;
    ListInputs inputs_;
    // Each row's values are worked out when a view first asks for them: a long conversation's
    // rows mostly never are. Held apart, so a row not asked for costs a pointer, not its values.
    mutable std::vector<std::unique_ptr<RowValues>> values_;
    row::RowPositions positions_;  // of `rows_`, for the channel's quotes
};

}  // namespace feature_messages
