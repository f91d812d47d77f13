#pragma once

#include "core_guilds/guilds.h"
#include "core_guilds/ids.h"
#include "core_guilds/room_signals.h"
#include "feature_room/transmit.h"
#include "framework/entity.h"
#include "sound_pack/side.h"

namespace feature_room {

// The stage's open-navigation button was pressed.
struct OpenNavigation {};

// The joined room's stage: a tile per person, the speaking ring, the streams.
// Emits Intent events and OpenNavigation.
class StageView final : public framework::Entity {
    Q_OBJECT
public:
    StageView(framework::Handle<core_guilds::Guilds> guilds,
              framework::Handle<core_guilds::RoomSignals> room_signals, framework::Handle<Transmit> transmit,
              QObject* parent);

    void set_narrow(bool narrow);
    [[nodiscard]] bool narrow() const { return narrow_; }
    // The stage's drawn width in logical pixels; the tiles are laid out in it.
    void set_stage_width(double width);
    [[nodiscard]] double stage_width() const { return stage_width_; }
    // Where the person's tile centre lies across the stage as it would be drawn now: left below
    // 40 %, right above 60 %; the centre without a joined room, a stage width or a tile.
    [[nodiscard]] sound_pack::Side pan_of(const core_guilds::PersonId& person) const;

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Handle<core_guilds::RoomSignals> room_signals_;
    framework::Handle<Transmit> transmit_;
    bool narrow_ = false;
    double stage_width_ = 0.0;
};

}  // namespace feature_room
