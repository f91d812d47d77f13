/*
 * Builds the mascot's driver by parsing a reactions file, the embedded one unless the caller
 * passes a text. When parsing fails the driver has no scheduler, so its users have to check for
 * one.
 */
#include "mascot_reactions/mascot_driver.h"

#include "platform/log.h"

namespace mascot_reactions {

MascotDriver load_mascot_reactions(bool enabled, framework::Instant now) {
    return load_mascot_reactions(enabled, now, embedded_reactions_file());
}

MascotDriver load_mascot_reactions(bool enabled, framework::Instant now, std::string_view file) {
    MascotDriver driver;
    driver.origin = now;
    // Only recorded here; a disabled driver still gets its scheduler.
    driver.enabled = enabled;
    auto table = ReactionTable::parse(file);
    if (!table) {
        platform::log::warn("tavix::shell::mascot", "the mascot's reactions are unreadable; it never reacts",
                            {{"error", table.error().display()}});
        return driver;
    }
    // The scheduler counts its time from `origin`, so it starts at zero.
    driver.scheduler.emplace(std::move(*table), Duration{});
    return driver;
}

}  // namespace mascot_reactions
