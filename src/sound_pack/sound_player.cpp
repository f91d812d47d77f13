/*
 * Connects requests for sounds to the sound thread. The loaders parse the manifest and build a
 * player, which holds a pack only when parsing succeeded; a request then goes through the pack's
 * `pick`, and a chosen file goes to the handle. Without a pack, requests do nothing.
 */
#include "sound_pack/sound_player.h"

#include "platform/log.h"
#include "platform/sound/embedded_store.h"

namespace sound_pack {
namespace {

constexpr std::string_view kTarget = "tavix::shell::sounds";

}  // namespace

// The clock is kept by address, so it must outlive the player.
SoundPlayer::SoundPlayer(platform::sound::SoundHandle handle, std::optional<SoundPack> pack,
                         const framework::Clock& clock, framework::Instant start)
    : handle_(std::move(handle)), pack_(std::move(pack)), clock_(&clock), start_(start) {}

Time SoundPlayer::now() const {
    const auto instant = clock_->now();
    // A reading before `start_` counts as zero, so the rules see no negative time.
    return instant < start_ ? Time::zero() : std::chrono::duration_cast<Time>(instant - start_);
}

void SoundPlayer::play_sound(std::string_view id, Side side) {
    const Time at = now();
    if (!pack_) return;
    // `pick` also returns nothing when a rule drops a sound, so an unknown id is told apart here
    // first; `warned_` limits it to one warning per id.
    if (pack_->find(id) == nullptr) {
        if (warned_.emplace(id).second) {
            platform::log::warn(kTarget, "the sound pack has no such sound; nothing plays", {{"id", id}});
        }
        return;
    }
    const auto selection = pack_->pick(id, side, at);
    if (!selection) return;
    platform::log::debug(kTarget, "sound", {{"id", selection->id}, {"file", selection->file}});
    if (selection->loops) {
        handle_.play_looped(selection->id, selection->file);
    } else {
        handle_.play(selection->file);
    }
}

bool SoundPlayer::announcement(std::string_view id) const {
    return pack_ && pack_->announcement(id);
}

// A later call replaces the window, even with an earlier end.
void SoundPlayer::quiet_for(std::chrono::nanoseconds duration) {
    const Time at = now();
    if (pack_) pack_->quiet_until = at + duration;
}

const std::vector<Family>& SoundPlayer::families() const {
    // A static empty list gives the returned reference something lasting to point at when there is
    // no pack.
    static const std::vector<Family> kNone;
    return pack_ ? pack_->families : kNone;
}

SoundPlayer load_sound_pack(bool silent, const platform::SoundSettings& settings, framework::Instant start,
                            const framework::Clock& clock, const SoundHandleMaker& make_handle) {
    return load_sound_pack_from(platform::sound::load_manifest(), silent, settings, start, clock,
                                make_handle);
}

SoundPlayer load_sound_pack_from(std::optional<std::string> manifest, bool silent,
                                 const platform::SoundSettings& settings, framework::Instant start,
                                 const framework::Clock& clock, const SoundHandleMaker& make_handle) {
    std::optional<SoundPack> pack;
    if (!manifest) {
        platform::log::warn(kTarget, "the sound pack has no manifest; the app stays silent");
    } else if (auto parsed = SoundPack::parse(*manifest); !parsed) {
        platform::log::warn(kTarget, "the sound pack is unreadable; the app stays silent",
                            {{"error", parsed.error().display()}});
    } else {
        pack = std::move(*parsed);
        // The settings are copied in once; later changes to mutes must go through the player's
        // `pack()`.
        pack->muted = settings.muted;
        pack->muted_families = settings.muted_families;
        pack->rng = VariantRng::seeded_from(clock.utc_now());
    }
    // Calling an empty std::function would throw, so a missing maker means a silent handle. The
    // pack is kept either way, so the rules still run and record state.
    auto handle = silent || !make_handle ? platform::sound::SoundHandle::silent() : make_handle();
    return SoundPlayer(std::move(handle), std::move(pack), clock, start);
}

}  // namespace sound_pack
