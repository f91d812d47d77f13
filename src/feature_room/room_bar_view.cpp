#include "feature_room/room_bar_view.h"

namespace feature_room {

RoomBarView::RoomBarView(framework::Handle<core_guilds::Guilds> guilds,
                         framework::Handle<core_guilds::RoomSignals> room_signals,
                         framework::Handle<Transmit> transmit, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      room_signals_(std::move(room_signals)),
      transmit_(std::move(transmit)) {}

void RoomBarView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

void RoomBarView::set_mascot(ui_kit::mascot::MascotState state, std::optional<QString> caption) {
    if (state == mascot_state_ && caption == mascot_caption_) return;
    mascot_state_ = state;
    mascot_caption_ = std::move(caption);
    notify();
}

}  // namespace feature_room
