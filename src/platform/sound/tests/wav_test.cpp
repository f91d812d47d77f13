/*
 * Builds small WAV files in memory and checks how read_wav answers them. Wav carries the header
 * fields with defaults that read successfully; a case overrides a few, and bytes() lays them out
 * in file order through the little-endian and tag helpers. One test compares frame counts, sample
 * addresses or exact error texts over a table, the other feeds input that is foreign or cut short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/wav.h"

namespace platform::sound {
namespace {

// Lowest byte first, as RIFF stores numbers: 48000 is 0xBB80 and goes out as 80 BB 00 00.
void put32(std::vector<std::byte>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}
void put16(std::vector<std::byte>& b, std::uint16_t v) {
    b.push_back(static_cast<std::byte>(v & 0xFF));
    b.push_back(static_cast<std::byte>(v >> 8));
}
void tag(std::vector<std::byte>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(t[i]));
}

struct Wav {
    std::uint16_t format = 1, channels = 2, bits = 16;
    std::uint32_t rate = 48000;
    // Kept apart from data_bytes so that a case can claim more data than it holds.
    std::uint32_t data_size = 8;  // as claimed in the header
    std::size_t data_bytes = 8;   // as present
    bool extra_chunk = false;

    std::vector<std::byte> bytes() const {
        std::vector<std::byte> b;
        tag(b, "RIFF");
        // The RIFF size may stay 0, since read_wav does not look at it.
        put32(b, 0);
        tag(b, "WAVE");
        if (extra_chunk) {
            tag(b, "LIST");
            put32(b, 3);
            // The chunk claims 3 bytes but takes up 4, so a reader that skips only 3 would miss
            // the format chunk.
            b.resize(b.size() + 4);  // three bytes and the pad byte
        }
        tag(b, "fmt ");
        put32(b, 16);
        put16(b, format);
        put16(b, channels);
        put32(b, rate);
        put32(b, rate * channels * bits / 8);
        put16(b, static_cast<std::uint16_t>(channels * bits / 8));
        put16(b, bits);
        tag(b, "data");
        put32(b, data_size);
        for (std::size_t i = 0; i < data_bytes; ++i) b.push_back(static_cast<std::byte>(i));
        return b;
    }
};

TEST(Wav, ReadsInPlaceOrSaysWhy) {
    struct Case {
        const char* what;
        Wav wav;
        const char* error;  // nullptr: reads
        std::size_t frames = 0;
    };
    const Case cases[] = {
        {"plain stereo", {}, nullptr, 2},
        {"mono", {.channels = 1}, nullptr, 4},
        {"a chunk before the format, padded", {.extra_chunk = true}, nullptr, 2},
        {"data size past the bytes", {.data_size = 4000}, "the chunk \"data\" runs past the end of the file"},
        {"data size at the 32-bit limit",
         {.data_size = 0xFFFFFFFFU},
         "the chunk \"data\" runs past the end of the file"},
        {"8-bit", {.bits = 8}, "only 16-bit linear PCM is supported"},
        {"float", {.format = 3}, "only 16-bit linear PCM is supported"},
        {"six channels", {.channels = 6, .data_size = 12, .data_bytes = 12}, "6 channels are not supported"},
        {"44.1 kHz", {.rate = 44100}, "a sample rate of 44100 Hz is not supported"},
    };
    for (const auto& c : cases) {
        const auto bytes = c.wav.bytes();
        const auto audio = read_wav(bytes);
        if (c.error == nullptr) {
            ASSERT_TRUE(audio) << c.what << ": " << audio.error().display();
            EXPECT_EQ(audio->frames(), c.frames) << c.what;
            // The data chunk is written last, so its body starts data_bytes before the end of the
            // file.
            EXPECT_EQ(audio->samples.data(), bytes.data() + (bytes.size() - c.wav.data_bytes)) << "in place";
        } else {
            ASSERT_FALSE(audio) << c.what;
            EXPECT_EQ(audio.error().display(), c.error) << c.what;
        }
    }
}

TEST(Wav, RefusesWhatIsNoWavFile) {
    // The text is exactly 12 bytes long, so it passes the length check and is refused by its tags.
    const std::string json = "{\"sons\": []}";
    const auto* data = reinterpret_cast<const std::byte*>(json.data());
    EXPECT_EQ(read_wav({data, json.size()}).error().display(), "not a RIFF/WAVE file");
    auto bytes = Wav{}.bytes();
    // The format body starts at 20, which leaves 10 of its 16 bytes.
    bytes.resize(30);  // the format chunk cut short
    EXPECT_EQ(read_wav(bytes).error().display(), "the chunk \"fmt \" runs past the end of the file");
    bytes.resize(12);
    EXPECT_EQ(read_wav(bytes).error().display(), "the file has no format chunk");
}

}  // namespace
}  // namespace platform::sound
