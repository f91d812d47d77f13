/*
 * Turns Transmit's state into the rows and labels of the source picker, and passes the person's
 * choices back. A choice changes Transmit inside framework::update; the observer set up in the
 * constructor then leads to render(), which recomputes the sheet's fields and notifies the view.
 * Those fields are therefore only a copy of the last render and are not edited by the choices
 * themselves. Transmit is held weakly, and once it is gone the choices do nothing.
 */
#include "feature_room/transmit_sheet.h"

#include <algorithm>

#include "feature_room/transmit.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room {
namespace {

// The order is a contract with card(), which fills its twelve values by position. render() finds
// "selected" and "main" by name, so renaming either here alone would make indexOf give -1 and
// index outside the row.
const QList<QByteArray> kCardRoles = {"sourceId",   "primary",    "secondary",    "selected",
                                      "badge",      "main",       "app",          "previewKind",
                                      "previewUrl", "previewKey", "previewStyle", "accessibleName"};

// Which source a key picks among `visible`, or none.
std::optional<std::string> picked_by_key(int key, const std::vector<std::string>& visible,
                                         const std::optional<std::string>& picked) {
    // Key_3 gives index 2; with only two visible sources that picks nothing, rather than the
    // nearest one.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        const auto index = static_cast<std::size_t>(key - Qt::Key_1);
        if (index < visible.size()) return visible[index];
        return std::nullopt;
    }
    const bool previous = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool next = key == Qt::Key_Down || key == Qt::Key_Right;
    if ((!previous && !next) || visible.empty()) return std::nullopt;
    // With nothing picked, or with the pick filtered out by the query, any arrow starts at the
    // first source, Up and Left included.
    const auto at = picked ? std::ranges::find(visible, *picked) : visible.end();
    if (at == visible.end()) return visible.front();
    const auto n = visible.size();
    const auto p = static_cast<std::size_t>(at - visible.begin());
    // Wraps at both ends. Adding n before taking 1 away keeps the unsigned value from going below
    // zero: with n = 5, Up from p = 0 gives (0 + 5 - 1) % 5 = 4, and Down from 4 gives 5 % 5 = 0.
    return visible[previous ? (p + n - 1) % n : (p + 1) % n];
}

}  // namespace

const QUrl TransmitSheet::kView(QStringLiteral("qrc:/qt/qml/Tavix/Room/qml/TransmitSheetView.qml"));

TransmitSheet* TransmitSheet::open(Transmit& transmit, QWindow& window) {
    auto* sheet = new TransmitSheet(transmit, QString());
    // The dialog's callbacks run after open() has returned, when Transmit may already be
    // destroyed, so they hold a weak pointer instead of the reference.
    const QPointer<Transmit> weak(&transmit);
    ui_kit::dialogs::DialogStack::of(window).open(sheet, kView, ui_kit::dialogs::Mark::None,
                                                  {.cancel =
                                                       [weak] {
                                                           framework::update([&] {
                                                               if (weak) weak->cancel();
                                                           });
                                                       },
                                                   .confirm =
                                                       [weak] {
                                                           framework::update([&] {
                                                               if (weak) weak->confirm();
                                                           });
                                                       }});
    return sheet;
}

// The models are children of the sheet and go with it. Translations are observed as well as
// Transmit because the labels are stored already translated and would otherwise stay in the old
// language. The closing render() fills the fields before the first change arrives.
TransmitSheet::TransmitSheet(Transmit& transmit, QString initial_query, QObject* parent)
    : Entity(parent),
      transmit_(&transmit),
      initial_query_(std::move(initial_query)),
      continue_(new ui_kit::KeyedListModel(kCardRoles, this)),
      displays_(new ui_kit::KeyedListModel(kCardRoles, this)),
      windows_(new ui_kit::KeyedListModel(kCardRoles, this)) {
    setObjectName("transmit-sheet");
    subscriptions_ += framework::observe(transmit, [this] { on_transmit_changed(); });
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { render(); });
    render();
}

// One list serves both the badges in card() and the picks in key_down(), so the digit on a card is
// the key that selects it. Filter changes belong here, or the two would drift apart.
std::vector<std::string> TransmitSheet::visible_sources() const {
    std::vector<std::string> ids;
    if (!transmit_) return ids;
    const bool query = feature_room::has_query(transmit_->query());
    for (const auto& source : transmit_->sources()) {
        if (query && source.display() != nullptr) continue;
        if (source.matches(transmit_->query())) ids.push_back(source.id);
    }
    return ids;
}

// Needs a live transmit_, which render() checks before calling. `visible` matters only for the
// badge.
ui_kit::KeyedListModel::Row TransmitSheet::card(const TransmitSource& source,
                                                const std::vector<std::string>& visible) const {
    const auto label = source.label();
    const auto at = std::ranges::find(visible, source.id);
    const auto index = at - visible.begin();
    // Index 0 shows "1" and index 8 shows "9"; the tenth source has no digit. The end() test is
    // needed because a missing source in an empty list would also have index 0 and be badged "1".
    const QString badge = at != visible.end() && index < 9 ? QString::number(index + 1) : QString();
    const auto* window = source.window();
    PreviewKind kind = NoPreview;
    QUrl url;
    QString key;
    if (source.preview) {
        if (const auto* placeholder = std::get_if<PlaceholderPreview>(&*source.preview)) {
            kind = PlaceholderKind;
            key = QString::fromStdString(placeholder->key);
        } else {
            kind = ImageKind;
            url = Transmit::image_url(source);
        }
    }
    const QString id = QString::fromStdString(source.id);
    // The leading id is the row's key in the model; the values after it follow kCardRoles.
    return {id,
            {id, label.primary, label.secondary, transmit_->picked() == source.id, badge,
             source.display() != nullptr && source.display()->main,
             window != nullptr ? QString::fromStdString(window->app) : QString(), kind, url, key,
             static_cast<int>(source.preview_style), label.primary + QStringLiteral(", ") + label.secondary}};
}

// Recomputes everything from Transmit and notifies last, so the view never reads a half-updated
// sheet through `changed`.
void TransmitSheet::render() {
    if (!transmit_) return;
    const Transmit& t = *transmit_;
    const auto visible = visible_sources();
    has_query_ = feature_room::has_query(t.query());

    std::vector<ui_kit::KeyedListModel::Row> continue_rows;
    std::vector<ui_kit::KeyedListModel::Row> display_rows;
    std::vector<ui_kit::KeyedListModel::Row> window_rows;
    if (!has_query_) {
        // The last source may no longer be listed, in which case find_source() gives null and
        // there is no "continue" card.
        const auto* last = t.last_source() ? t.find_source(*t.last_source()) : nullptr;
        if (last != nullptr) {
            // The empty list leaves this card without a badge, since the digit belongs to the same
            // source's ordinary card. The key becomes "continue", while the "sourceId" role still
            // holds the real id.
            auto row = card(*last, {});
            row.key = QStringLiteral("continue");
            row.values[kCardRoles.indexOf("selected")] = t.picked() == t.last_source();
            continue_rows.push_back(std::move(row));
        }
        for (const auto& source : t.sources()) {
            if (source.display() != nullptr) display_rows.push_back(card(source, visible));
        }
    }
    // A main and a second display give 4 + 3 = 7. A query leaves no display rows, so the weight is
    // 0.
    display_weight_ = 0;
    for (const auto& row : display_rows) {
        display_weight_ += row.values[kCardRoles.indexOf("main")].toBool() ? 4 : 3;
    }
    for (const auto& source : t.sources()) {
        if (source.window() != nullptr && source.matches(t.query()))
            window_rows.push_back(card(source, visible));
    }
    continue_->set_rows(std::move(continue_rows));
    displays_->set_rows(std::move(display_rows));
    windows_->set_rows(std::move(window_rows));

    // Outside Picking the pointer is null and over_live_ falls to false.
    const auto* picking = std::get_if<TransmitState::Picking>(&t.state().value);
    over_live_ = picking != nullptr && picking->over_live.has_value();
    share_sound_ = t.share_sound();
    const auto* picked = t.picked() ? t.find_source(*t.picked()) : nullptr;
    const auto* window = picked != nullptr ? picked->window() : nullptr;
    // The program is named under the same conditions as default_share_sound(): a window, sound of
    // its own and a non-empty program name. A picked display, a silent window or no pick at all
    // gets the computer-wide text.
    sound_label_ = window != nullptr && picked->plays_sound && !window->app.empty()
                       ? ui_kit::i18n::t_args("room.transmit.sound_of",
                                              {{"program", QString::fromStdString(window->app)}})
                       : ui_kit::i18n::t("room.transmit.computer_sound");
    // Translation keys are built from preset ids, so "motion_720" needs a text under
    // "room.quality.motion_720", and a new preset needs its own.
    quality_label_ = t.quality() ? ui_kit::i18n::t("room.quality." + *t.quality()) : QString();
    quality_items_.clear();
    for (const auto& preset : t.presets()) {
        QString label = ui_kit::i18n::t("room.quality." + preset.id);
        if (preset.recommended)
            label += QStringLiteral(" \u00b7 ") + ui_kit::i18n::t("room.transmit.recommended");
        quality_items_.push_back(QVariantMap{{"id", QString::fromStdString(preset.id)},
                                             {"label", label},
                                             {"recommended", preset.recommended},
                                             {"checked", t.quality() == preset.id}});
    }
    // Inverted on purpose: the view speaks of hiding this program's windows, Transmit of showing
    // them.
    show_hidden_ = !t.show_in_stream();
    notify();
}

void TransmitSheet::on_transmit_changed() {
    if (transmit_ && !transmit_->picking()) close();
    render();
}

// Relies on the dialog stack being the sheet's parent; with another parent or none, only the flag
// is set. The flag goes up before the stack is called, so further Transmit changes do not ask for
// a second close.
void TransmitSheet::close() {
    if (closing_) return;
    closing_ = true;
    // Only this sheet's own entry: another dialog (or a newer sheet) may lie on top by now.
    if (auto* stack = qobject_cast<ui_kit::dialogs::DialogStack*>(parent())) stack->close(this);
}

void TransmitSheet::select(const QString& id) {
    framework::update([&] {
        if (transmit_) transmit_->select_source(id.toStdString());
    });
}

// Reads the last source at the moment of the click, not the one drawn at the last render.
void TransmitSheet::select_continue() {
    framework::update([&] {
        if (transmit_ && transmit_->last_source()) transmit_->select_source(*transmit_->last_source());
    });
}

// The pick has to come before confirm(), which takes no id of its own.
void TransmitSheet::stream(const QString& id) {
    framework::update([&] {
        if (!transmit_) return;
        const std::string source = id.toStdString();
        if (transmit_->picked() != source) transmit_->select_source(source);
        transmit_->confirm();
    });
}

void TransmitSheet::stream_continue() {
    if (transmit_ && transmit_->last_source()) stream(QString::fromStdString(*transmit_->last_source()));
}

void TransmitSheet::set_query(const QString& text) {
    framework::update([&] {
        if (transmit_) transmit_->set_query(text);
    });
}

void TransmitSheet::set_share_sound(bool share) {
    framework::update([&] {
        if (transmit_) transmit_->set_share_sound(share);
    });
}

void TransmitSheet::select_quality(const QString& id) {
    framework::update([&] {
        if (transmit_) transmit_->select_quality(id.toStdString());
    });
}

void TransmitSheet::confirm() {
    framework::update([&] {
        if (transmit_) transmit_->confirm();
    });
}

void TransmitSheet::cancel() {
    framework::update([&] {
        if (transmit_) transmit_->cancel();
    });
}

// A false result lets the key travel on. Keypad digits still pick, because the keypad modifier is
// not in the mask.
bool TransmitSheet::key_down(int key, int modifiers, bool search_focused) {
    if (search_focused || !transmit_) return false;
    constexpr int kHeld = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    if ((modifiers & kHeld) != 0 || (key >= Qt::Key_F1 && key <= Qt::Key_F35)) return false;
    // The id is copied out before Transmit is updated.
    const auto id = picked_by_key(key, visible_sources(), transmit_->picked());
    if (!id) return false;
    framework::update([&] {
        if (transmit_) transmit_->select_source(*id);
    });
    // True even if the pick did not change, as with an arrow when one source is visible: (0 + 1) %
    // 1 = 0.
    return true;
}

}  // namespace feature_room
