/*
 * Decides the stage palette from the arguments alone; a null or empty room gives false.
 */
#include "app/shell/stage_mode.h"

#include <algorithm>

namespace app::shell {

bool wants_stage_mode(const core_guilds::Room* joined, CenterView center) {
    return center == CenterView::Room && joined != nullptr &&
           std::ranges::any_of(joined->people, &core_guilds::RoomMember::live);
}

}  // namespace app::shell
