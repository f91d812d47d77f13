// The pack's rules between a request and the file that plays, in their fixed order.
#include "sound_pack/sound_pack.h"

namespace sound_pack {
namespace {

constexpr std::chrono::nanoseconds kClashWindow = std::chrono::milliseconds(60);
constexpr std::string_view kQuietExempt = "controles";

// A clock reading earlier than the stored one counts as no time passed.
std::chrono::nanoseconds since(Time then, Time now) {
    return now < then ? Time::zero() : now - then;
}

}  // namespace

std::optional<Selection> SoundPack::pick(std::string_view id, Side side, Time now) {
    const Sound* sound = find(id);
    if (sound == nullptr) return std::nullopt;
    if (quiet_until && now < *quiet_until && sound->family != kQuietExempt) return std::nullopt;
    if (sound->long_session) {
        ++session_count;
        // Counted before the mute and throttle checks, so requests they refuse count too. With a
        // threshold of 6 the seventh request switches; an unknown replacement id keeps the
        // original sound.
        if (session_count > long_session_after) {
            if (const Sound* replacement = find(*sound->long_session)) sound = replacement;
        }
    }
    if (muted || muted_families.contains(sound->family)) return std::nullopt;
    if (auto last = family_last_played.find(sound->family);
        last != family_last_played.end() && since(last->second, now) < family_throttle) {
        return std::nullopt;
    }
    // Within 60 ms of the last sound only a strictly lower priority number gets through: after a
    // 5, another 5 is dropped and a 4 plays.
    if (last_played && (now < *last_played || now - *last_played < kClashWindow) &&
        sound->priority >= last_priority) {
        return std::nullopt;
    }
    const Side chosen = sound->follows_tile ? side : Side::Centre;
    auto list = sound->variants.find(chosen);
    if (list == sound->variants.end()) list = sound->variants.find(Side::Centre);
    if (list == sound->variants.end() || list->second.empty()) return std::nullopt;

    const auto n = list->second.size();
    auto index = rng.draw(n);
    auto [memory, fresh] = last_variant.try_emplace({sound->id, chosen}, index);
    if (!fresh) {
        // Avoids playing the same variant twice running: with three files and 2 drawn again, the
        // index wraps to 0.
        if (n > 1 && memory->second == index) index = (index + 1) % n;
        memory->second = index;
    }
    // Reached only when a sound is picked, so refused requests do not extend the throttle or the
    // clash window.
    family_last_played.insert_or_assign(sound->family, now);
    last_played = now;
    last_priority = sound->priority;
    return Selection{sound->id, list->second[index], sound->cycle.has_value()};
}

}  // namespace sound_pack
