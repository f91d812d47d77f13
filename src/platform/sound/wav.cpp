/*
 * Walks the chunks of a RIFF/WAVE file held in memory and returns a view of its samples. read_wav
 * remembers the format chunk when it meets one, and the first data chunk ends the walk, either
 * with the audio or with the reason the format is refused. The helpers do no bounds checks, so
 * each read depends on a size check made before it.
 */
#include "platform/sound/wav.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sound/mixer.h"

namespace platform::sound {
namespace {

// The caller must make sure that four bytes exist from `at`. Combining single bytes gives the same
// value on every host byte order and needs no alignment.
std::uint32_t u32_at(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16_at(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(b[at]) |
                                      static_cast<std::uint16_t>(b[at + 1]) << 8);
}
bool tag_at(std::span<const std::byte> b, std::size_t at, std::string_view tag) {
    return std::memcmp(b.data() + at, tag.data(), 4) == 0;
}

struct Format {
    std::uint16_t type = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
};

}  // namespace

base::Result<WavAudio> read_wav(std::span<const std::byte> bytes) {
    constexpr std::size_t kHeader = 12;
    constexpr std::size_t kChunkHeader = 8;
    if (bytes.size() < kHeader || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) {
        return std::unexpected(base::Error("not a RIFF/WAVE file"));
    }
    std::optional<Format> format;
    std::size_t at = kHeader;
    while (at + kChunkHeader <= bytes.size()) {
        // Widened to 64 bits, though the field itself has 32.
        const std::uint64_t size = u32_at(bytes, at + 4);
        const std::size_t body = at + kChunkHeader;
        // The loop condition keeps `body` within the file, so the subtraction cannot wrap, while
        // adding a huge size to `body` could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            return std::unexpected(base::Error(
                "the chunk \"" + std::string(reinterpret_cast<const char*>(bytes.data() + at), 4) +
                "\" runs past the end of the file"));
        }
        if (tag_at(bytes, at, "fmt ")) {
            // The last field read, the sample bits, ends at byte 16 of the body; a longer chunk is
            // accepted and its rest skipped.
            if (size < 16) return std::unexpected(base::Error("the format chunk is too short"));
            format = Format{u16_at(bytes, body), u16_at(bytes, body + 2), u32_at(bytes, body + 4),
                            u16_at(bytes, body + 14)};
        } else if (tag_at(bytes, at, "data")) {
            if (!format) return std::unexpected(base::Error("the data chunk comes before the format chunk"));
            constexpr std::uint16_t kPcm = 1;
            if (format->type != kPcm || format->bits != 16) {
                return std::unexpected(base::Error("only 16-bit linear PCM is supported"));
            }
            if (format->channels != 1 && format->channels != 2) {
                return std::unexpected(
                    base::Error(std::to_string(format->channels) + " channels are not supported"));
            }
            if (format->rate != kSampleRate) {
                return std::unexpected(
                    base::Error("a sample rate of " + std::to_string(format->rate) + " Hz is not supported"));
            }
            // Not zero, because only one or two channels get this far.
            const std::size_t frame = 2U * format->channels;
            // Drops a partial last frame: 10 bytes of stereo at 4 bytes a frame leave 8.
            const std::size_t usable = static_cast<std::size_t>(size) / frame * frame;
            // The span points into the caller's bytes, which must outlive the result.
            return WavAudio{format->channels, format->rate, bytes.subspan(body, usable)};
        }
        // Chunks are padded to an even length.
        at = body + static_cast<std::size_t>(size) + (size & 1U);
    }
    return std::unexpected(
        base::Error(format ? "the file has no data chunk" : "the file has no format chunk"));
}

}  // namespace platform::sound
