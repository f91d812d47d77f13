#pragma once

#include <optional>

#include <QAbstractItemModel>
#include <QString>
#include <QUrl>

#include "core_guilds/guilds.h"
#include "core_guilds/ids.h"
#include "core_guilds/room_signals.h"
#include "feature_room/stage_layout.h"
#include "feature_room/stage_tiles.h"
#include "feature_room/transmit.h"
#include "framework/concern_state.h"
#include "framework/entity.h"
#include "framework/subscription.h"
#include "sound_pack/side.h"

namespace ui_kit {
class KeyedListModel;
}

namespace feature_room {

// The stage's open-navigation button was pressed.
struct OpenNavigation {};

// The joined room's stage: a tile per member in one of three layouts, the header with the layout
// switch, the hint while the person speaks muted, and the countdown. Reads Guilds, RoomSignals and
// Transmit; emits Intent events and OpenNavigation. QML measures the stage area and draws the rows.
class StageView final : public framework::Entity {
    Q_OBJECT
    Q_PROPERTY(bool inRoom READ in_room NOTIFY headerChanged)
    Q_PROPERTY(QString roomName READ room_name NOTIFY headerChanged)
    Q_PROPERTY(QString peopleText READ people_text NOTIFY headerChanged)
    // The live count, or "nobody live" when liveCount is 0.
    Q_PROPERTY(QString liveText READ live_text NOTIFY headerChanged)
    Q_PROPERTY(int liveCount READ live_count NOTIFY headerChanged)
    Q_PROPERTY(feature_room::StageLayout layout READ layout NOTIFY headerChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY headerChanged)
    Q_PROPERTY(bool mutedHint READ muted_hint NOTIFY hintChanged)
    Q_PROPERTY(QAbstractItemModel* tiles READ tiles CONSTANT)
    // The countdown over the stage while the stream counts down to live.
    Q_PROPERTY(bool counting READ counting NOTIFY countdownChanged)
    Q_PROPERTY(int countdownNumber READ countdown_number NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownHint READ countdown_hint NOTIFY countdownChanged)
    Q_PROPERTY(QUrl countdownImage READ countdown_image NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownKey READ countdown_key NOTIFY countdownChanged)
    Q_PROPERTY(int countdownStyle READ countdown_style NOTIFY countdownChanged)
public:
    StageView(framework::Handle<core_guilds::Guilds> guilds,
              framework::Handle<core_guilds::RoomSignals> room_signals, framework::Handle<Transmit> transmit,
              QObject* parent);

    // Only a new mode redraws; the focused person stays.
    void set_layout(StageLayout layout);
    // Focus with `person` large; redraws every time.
    void focus_on(const core_guilds::PersonId& person);
    void set_narrow(bool narrow);
    // The stage area's size in logical pixels, from its drawing; only a new size lays the tiles out again.
    Q_INVOKABLE void set_stage_size(float width, float height);
    // The window's rem in pixels (16 by default); the strip tiles' eyes sit half a rem from the top.
    Q_INVOKABLE void set_rem_size(float rem);
    // On which side of the stage the person's tile centre stands: left below 40 % of the width, right
    // above 60 %; the centre outside a room, before the stage's first size and for someone without a tile.
    [[nodiscard]] sound_pack::Side pan_of(const core_guilds::PersonId& person) const;

    // The drawing's buttons; `layout` is a StageLayout, any other value is ignored.
    Q_INVOKABLE void choose_layout(int layout);
    Q_INVOKABLE void focus_tile(const QString& person);
    Q_INVOKABLE void open_navigation();
    Q_INVOKABLE void unmute();
    Q_INVOKABLE void go_live_now();
    Q_INVOKABLE void cancel_countdown();

    [[nodiscard]] StageLayout layout() const { return layout_; }
    [[nodiscard]] const std::optional<core_guilds::PersonId>& focused() const { return focused_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] float stage_width() const { return stage_width_; }
    [[nodiscard]] float stage_height() const { return stage_height_; }
    [[nodiscard]] const std::vector<StageTile>& tile_list() const { return tiles_; }
    [[nodiscard]] ui_kit::KeyedListModel* tile_rows() const { return tile_rows_; }
    // How many times the stage was drawn again, for the tests of what redraws.
    [[nodiscard]] int redraws() const { return redraws_; }

    [[nodiscard]] bool in_room() const { return in_room_; }
    [[nodiscard]] QString room_name() const { return room_name_; }
    [[nodiscard]] QString people_text() const { return people_text_; }
    [[nodiscard]] QString live_text() const { return live_text_; }
    [[nodiscard]] int live_count() const { return live_count_; }
    [[nodiscard]] bool muted_hint() const;
    [[nodiscard]] QAbstractItemModel* tiles() const;
    [[nodiscard]] bool counting() const;
    // The seconds left, at least 1: 0 waits for the backend's answer with 1 shown.
    [[nodiscard]] int countdown_number() const;
    [[nodiscard]] QString countdown_hint() const;
    [[nodiscard]] QUrl countdown_image() const { return countdown_preview().value_or(StreamPreview{}).image; }
    [[nodiscard]] QString countdown_key() const {
        return countdown_preview().value_or(StreamPreview{}).placeholder;
    }
    [[nodiscard]] int countdown_style() const { return countdown_preview().value_or(StreamPreview{}).style; }
    // The picture of the picked source the countdown shows, or none.
    [[nodiscard]] std::optional<StreamPreview> countdown_preview() const;

signals:
    // One a concern, each emitted when the notification is delivered and one of its values differs.
    void headerChanged();
    void hintChanged();
    void countdownChanged();

private:
    struct Header {
        bool in_room = false;
        QString room_name;
        QString people_text;
        QString live_text;
        int live_count = 0;
        StageLayout layout = StageLayout::Grid;
        bool narrow = false;
        bool operator==(const Header&) const = default;
    };
    struct Countdown {
        bool counting = false;
        int number = 0;
        QString hint;
        QUrl image;
        QString key;
        int style = 0;
        bool operator==(const Countdown&) const = default;
    };

    void redraw();
    // Emits the signal of each concern whose values differ from what was published.
    void publish();
    [[nodiscard]] std::optional<OwnStream> own_stream() const;

    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Handle<core_guilds::RoomSignals> room_signals_;
    framework::Handle<Transmit> transmit_;
    framework::Subscriptions subscriptions_;
    StageLayout layout_ = StageLayout::Grid;
    std::optional<core_guilds::PersonId> focused_;
    bool narrow_ = false;
    float stage_width_ = 0.0F;
    float stage_height_ = 0.0F;
    float rem_ = 16.0F;
    ui_kit::KeyedListModel* tile_rows_;
    std::vector<StageTile> tiles_;
    bool in_room_ = false;
    QString room_name_;
    QString people_text_;
    QString live_text_;
    int live_count_ = 0;
    int redraws_ = 0;
    framework::ConcernState<Header> header_;
    framework::ConcernState<bool> muted_hint_;
    framework::ConcernState<Countdown> countdown_;
};

}  // namespace feature_room
