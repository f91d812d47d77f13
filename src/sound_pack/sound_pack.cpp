/*
 * Turns manifest text into a validated pack. `parse` reads the text into a RawPack, checks and
 * converts its sounds one at a time in manifest order, then derives the families and rule values.
 * The first failure ends the parse, so a caller gets a whole pack or one PackError. `find` serves
 * both the duplicate check during the parse and lookups afterwards.
 */
#include "sound_pack/sound_pack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sound_pack {
namespace {

constexpr std::uint32_t kWeakestPriority = std::numeric_limits<std::uint32_t>::max();

// Keys match exactly: "Centro" gives nothing, and `parse` then drops its list.
std::optional<Side> side_of_key(std::string_view key) {
    if (key == "esq") return Side::Left;
    if (key == "centro") return Side::Centre;
    if (key == "dir") return Side::Right;
    return std::nullopt;
}

// Seconds to nanoseconds, ties to even; a value our duration cannot hold is no cycle.
std::optional<std::chrono::nanoseconds> cycle_of(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return std::nullopt;
    const double nanos = std::nearbyint(*seconds * 1e9);
    // Just under the int64 limit of about 9.223e18, so the casts below stay defined; 1e300 seconds
    // becomes infinity here and fails the comparison too.
    if (!(nanos < 9.2e18)) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(std::floor(*seconds));
    // Split so the rounding works on the fraction alone, exact for every second count we can hold.
    const double fraction = std::nearbyint((*seconds - static_cast<double>(whole)) * 1e9);
    return std::chrono::seconds(whole) + std::chrono::nanoseconds(static_cast<std::int64_t>(fraction));
}

}  // namespace

std::string PackError::display() const {
    struct Visitor {
        std::string operator()(const NotAPack& e) const {
            return "the manifest is not a sound pack: " + e.error.display();
        }
        std::string operator()(const Duplicate& e) const { return "the sound " + e.id + " is listed twice"; }
        std::string operator()(const NoFile& e) const { return "the sound " + e.id + " names no file"; }
    };
    return std::visit(Visitor{}, value);
}

std::expected<SoundPack, PackError> SoundPack::parse(std::string_view manifest) {
    auto raw = RawPack::from_json(manifest);
    if (!raw) return std::unexpected(PackError{PackError::NotAPack{raw.error()}});

    SoundPack pack;
    for (auto& r : raw->sons) {
        // Checked before the rest of the sound, so a repeated id that also lacks a file is
        // reported as a duplicate.
        if (pack.find(r.id) != nullptr) return std::unexpected(PackError{PackError::Duplicate{r.id}});
        Sound sound;
        sound.priority = kWeakestPriority;
        // The sound's own number comes first, then its category's; with neither, the weakest
        // stays.
        if (r.prioridade) {
            sound.priority = *r.prioridade;
        } else if (auto c = raw->categorias.find(r.categoria);
                   c != raw->categorias.end() && c->second.prioridade) {
            sound.priority = *c->second.prioridade;
        }
        if (r.variantes) {
            for (auto& [key, files] : *r.variantes) {
                const auto side = side_of_key(key);
                // An empty list is dropped, so an empty "centro" still falls back to `arquivo`
                // below.
                if (side && !files.empty()) sound.variants[*side] = std::move(files);
            }
        }
        if (!sound.variants.contains(Side::Centre) && r.arquivo) sound.variants[Side::Centre] = {*r.arquivo};
        if (!sound.variants.contains(Side::Centre))
            return std::unexpected(PackError{PackError::NoFile{r.id}});
        // Moved only now, because the errors and the category lookup above still read `r`.
        sound.id = std::move(r.id);
        sound.family = std::move(r.familia);
        sound.category = std::move(r.categoria);
        sound.announcement = std::move(r.anuncio);
        sound.follows_tile = r.segueOQuadro;
        sound.cycle = cycle_of(r.cicloS);
        sound.long_session = std::move(r.emLongaSessao);
        pack.sounds.push_back(std::move(sound));
    }

    for (auto& [key, label] : raw->familias) pack.families.push_back({std::move(key), std::move(label)});
    for (const auto& sound : pack.sounds) {
        // The list grows during this loop, so a family shared by several sounds is added once,
        // with its id as its label.
        const bool listed =
            std::ranges::any_of(pack.families, [&](const Family& f) { return f.id == sound.family; });
        if (!listed) pack.families.push_back({sound.family, sound.family});
    }
    const auto ms = raw->regras.throttleMsPorFamilia;
    // Milliseconds beyond our duration's range would overflow; such a gap is as good as forever.
    constexpr std::uint64_t kMaxMs = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    // The minimum is taken before the cast, so the count also fits the signed type; the cap is
    // 9223372036854 ms.
    pack.family_throttle = std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms, kMaxMs)));
    pack.long_session_after = long_session_threshold(raw->regras.longaSessao);
    pack.format = std::move(raw->formato);
    return pack;
}

// The result points into `sounds`, so it must not be kept across a change to that vector.
const Sound* SoundPack::find(std::string_view id) const {
    const auto it = std::ranges::find(sounds, id, &Sound::id);
    return it == sounds.end() ? nullptr : &*it;
}

bool SoundPack::announcement(std::string_view id) const {
    const auto* sound = find(id);
    // An empty text still counts as an announcement.
    return sound != nullptr && sound->announcement.has_value();
}

}  // namespace sound_pack
