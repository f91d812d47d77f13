#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "framework/entity.h"
#include "framework/subscription.h"
#include "ui_kit/keyed_list_model.h"

class QWindow;

namespace feature_room {

class Transmit;
struct TransmitSource;

// The source picker's view-model: what to stream, the sound switch, the quality and the start or
// switch button, drawn by Tavix.Room's TransmitSheetView in a dialog of the window. It holds no
// stream data: every render reads Transmit, every choice goes back through Transmit's operations.
// The cards live in keyed models, so the 3 s refresh keeps them (and their hover) in place. The sheet
// closes its own dialog once Transmit leaves Picking, whatever took it out.
class TransmitSheet final : public framework::Entity {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* continueCard READ continue_card CONSTANT)
    Q_PROPERTY(QAbstractItemModel* displays READ displays CONSTANT)
    Q_PROPERTY(QAbstractItemModel* windows READ windows CONSTANT)
    Q_PROPERTY(bool hasQuery READ has_query NOTIFY changed)
    Q_PROPERTY(bool overLive READ over_live NOTIFY changed)
    Q_PROPERTY(bool shareSound READ share_sound NOTIFY changed)
    Q_PROPERTY(QString soundLabel READ sound_label NOTIFY changed)
    Q_PROPERTY(QString qualityLabel READ quality_label NOTIFY changed)
    Q_PROPERTY(QVariantList qualityItems READ quality_items NOTIFY changed)
    Q_PROPERTY(bool showHidden READ show_hidden NOTIFY changed)
    Q_PROPERTY(QString initialQuery READ initial_query CONSTANT)
    // The displays' widths share: 4 for the main one, 3 for each other.
    Q_PROPERTY(int displayWeight READ display_weight NOTIFY changed)
public:
    // What a card's picture is: none, the backend's thumbnail, or a made-up screen from a key.
    enum PreviewKind { NoPreview, ImageKind, PlaceholderKind };
    Q_ENUM(PreviewKind)

    static const QUrl kView;

    // Shows a new sheet over `transmit` in `window`'s dialog stack, which owns it from then on.
    static TransmitSheet* open(Transmit& transmit, QWindow& window);

    TransmitSheet(Transmit& transmit, QString initial_query, QObject* parent = nullptr);

    // A click on a card: `id` as given; the "Continue with" card passes the last source.
    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void select_continue();
    // Enter or Space on a focused card: streams that source (the "Continue with" card's, the last one),
    // picked first unless it is already, so the sound switch keeps what the person set for it.
    Q_INVOKABLE void stream(const QString& id);
    Q_INVOKABLE void stream_continue();
    Q_INVOKABLE void set_query(const QString& text);
    Q_INVOKABLE void set_share_sound(bool share);
    Q_INVOKABLE void select_quality(const QString& id);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // A key that reached the sheet: the digits 1–9 and the arrows pick a source; true when one was
    // picked (the key then goes no further). Nothing while the search field has the focus, with a
    // modifier held, or for a function key.
    Q_INVOKABLE bool key_down(int key, int modifiers, bool search_focused);
    // Asks the dialog stack to close this sheet's own entry, once.
    void close();

    // The ids the keyboard reaches, in list order: every source, or with a query only matching windows.
    [[nodiscard]] std::vector<std::string> visible_sources() const;
    [[nodiscard]] bool closing() const { return closing_; }
    [[nodiscard]] const ui_kit::KeyedListModel& display_rows() const { return *displays_; }
    [[nodiscard]] const ui_kit::KeyedListModel& window_rows() const { return *windows_; }
    [[nodiscard]] const ui_kit::KeyedListModel& continue_rows() const { return *continue_; }

    [[nodiscard]] bool has_query() const { return has_query_; }
    [[nodiscard]] bool over_live() const { return over_live_; }
    [[nodiscard]] bool share_sound() const { return share_sound_; }
    [[nodiscard]] const QString& sound_label() const { return sound_label_; }
    [[nodiscard]] const QString& quality_label() const { return quality_label_; }
    [[nodiscard]] const QVariantList& quality_items() const { return quality_items_; }
    [[nodiscard]] bool show_hidden() const { return show_hidden_; }
    [[nodiscard]] const QString& initial_query() const { return initial_query_; }
    [[nodiscard]] int display_weight() const { return display_weight_; }

private:
    void on_transmit_changed();
    void render();
    [[nodiscard]] ui_kit::KeyedListModel::Row card(const TransmitSource& source,
                                                   const std::vector<std::string>& visible) const;
    QAbstractItemModel* continue_card() const { return continue_; }
    QAbstractItemModel* displays() const { return displays_; }
    QAbstractItemModel* windows() const { return windows_; }

    QPointer<Transmit> transmit_;
    QString initial_query_;
    framework::Subscriptions subscriptions_;
    bool closing_ = false;
    ui_kit::KeyedListModel* continue_;
    ui_kit::KeyedListModel* displays_;
    ui_kit::KeyedListModel* windows_;
    bool has_query_ = false;
    bool over_live_ = false;
    bool share_sound_ = false;
    QString sound_label_;
    QString quality_label_;
    QVariantList quality_items_;
    bool show_hidden_ = false;
    int display_weight_ = 0;
};

}  // namespace feature_room
