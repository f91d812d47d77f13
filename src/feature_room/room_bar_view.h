#pragma once

#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "feature_room/transmit.h"
#include "framework/entity.h"
#include "ui_kit/mascot/mascot_state.h"

#include <QString>
#include <optional>

namespace feature_room {

// The bar at the window's foot while the user is in a room: the voice
// controls and the mascot. Emits Intent events.
class RoomBarView final : public framework::Entity {
    Q_OBJECT
public:
    RoomBarView(framework::Handle<core_guilds::Guilds> guilds,
                framework::Handle<core_guilds::RoomSignals> room_signals,
                framework::Handle<Transmit> transmit, QObject* parent);

    void set_narrow(bool narrow);
    [[nodiscard]] bool narrow() const { return narrow_; }
    // What the mascot shows; redraws only when the face or the caption differs.
    void set_mascot(ui_kit::mascot::MascotState state, std::optional<QString> caption);
    [[nodiscard]] ui_kit::mascot::MascotState mascot_state() const { return mascot_state_; }
    [[nodiscard]] const std::optional<QString>& mascot_caption() const { return mascot_caption_; }

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Handle<core_guilds::RoomSignals> room_signals_;
    framework::Handle<Transmit> transmit_;
    bool narrow_ = false;
    ui_kit::mascot::MascotState mascot_state_ = ui_kit::mascot::MascotState::Listening;
    std::optional<QString> mascot_caption_;
};

}  // namespace feature_room
