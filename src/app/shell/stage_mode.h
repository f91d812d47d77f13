#pragma once

#include "app/shell/center_view.h"
#include "core_guilds/model.h"

namespace app::shell {

// The stage palette is on while the joined room fills the centre and someone in it streams.
[[nodiscard]] bool wants_stage_mode(const core_guilds::Room* joined, CenterView center);

}  // namespace app::shell
