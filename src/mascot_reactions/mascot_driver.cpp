#include "mascot_reactions/mascot_driver.h"

namespace mascot_reactions {

MascotDriver load_mascot_reactions(bool enabled, framework::Instant now) {
    return MascotDriver{now, enabled, {}};
}

}  // namespace mascot_reactions
