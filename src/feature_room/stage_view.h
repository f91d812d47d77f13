#pragma once

#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "feature_room/transmit.h"
#include "framework/entity.h"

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

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Handle<core_guilds::RoomSignals> room_signals_;
    framework::Handle<Transmit> transmit_;
    bool narrow_ = false;
};

}  // namespace feature_room
