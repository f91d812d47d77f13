/*
 * Drives the real sound thread through its handle, with a null output in place of a device, and
 * compares what the output is given with the stored files. Commands are handled on another thread,
 * so a test either waits for a state of the output or drops the handle, which lets the queue
 * drain, before it checks anything. Log messages are captured, since a warning is the only trace
 * of a sound that could not play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/log_capture.h"
#include "platform/sound/embedded_store.h"
#include "platform/sound/null_output.h"
#include "platform/sound/sound_handle.h"
#include "platform/sound/wav.h"

namespace platform::sound {
namespace {

using log::Capture;

constexpr const char* kErro = "tavix-som-erro.wav";
constexpr const char* kAviso = "tavix-som-aviso.wav";

// Copies the first frames of a file, which must be stereo and at least that long: 64 frames are
// 128 samples or 256 bytes. The plain copy gives the right values on a little-endian machine.
std::vector<std::int16_t> samples_of(const char* file, std::size_t frames) {
    const auto audio = read_wav(*asset(file));
    std::vector<std::int16_t> out(frames * 2);
    std::memcpy(out.data(), audio->samples.data(), out.size() * 2);
    return out;
}

struct ThreadFixture : ::testing::Test {
    void start() { handle = start_sound_thread(output); }
    // Drops the last handle, which waits for the thread to handle what is queued and end.
    void finish() { handle.reset(); }
    bool wait(const std::function<bool(const NullOutput::State&)>& ready) {
        return output->wait_until(ready);
    }
    [[nodiscard]] std::size_t count(const char* message) const { return log.with_message(message).size(); }

    // The handle is declared last and so destroyed first: if a test stops early, the thread is
    // still waited for while the log and the output exist.
    Capture log;
    std::shared_ptr<NullOutput> output = std::make_shared<NullOutput>();
    std::optional<SoundHandle> handle;
};

TEST_F(ThreadFixture, UnplayableFilesWarnOnceEachAndOthersStillPlay) {
    start();
    handle->play("tavix-som-nada.wav");
    handle->play("tavix-som-nada.wav");
    handle->play("sons.json");
    handle->play(kErro);
    // The queue keeps its order, so once this sound is heard the three commands before it have
    // been handled.
    ASSERT_TRUE(wait([](const auto& s) { return s.sounding == 1; }));
    EXPECT_EQ(output->pull(64), samples_of(kErro, 64));
    finish();
    const auto warnings = log.with_message("a sound of the pack does not play");
    // Two warnings for three bad commands: the repeated missing file is remembered after its first
    // failure, and the manifest is in the store but is not a WAV file.
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0].field("file"), "tavix-som-nada.wav");
    EXPECT_EQ(warnings[0].field("error"), "not in the pack");
    EXPECT_EQ(warnings[1].field("file"), "sons.json");
    EXPECT_EQ(warnings[1].field("error"), "not a RIFF/WAVE file");
    EXPECT_EQ(warnings[0].target, "platform::sound");
}

TEST_F(ThreadFixture, NoOutputWarnsOnceUntilAnOpenSucceeds) {
    output->refuse_opens("Connection refused");
    start();
    handle->play(kErro);
    handle->play(kAviso);
    finish();
    EXPECT_EQ(count("no sound output; staying silent until one opens"), 1U);
    EXPECT_EQ(log.with_message("no sound output; staying silent until one opens")[0].field("error"),
              "Connection refused");

    // A new thread starts with fresh state; the end of the first one is what made the count above
    // final.
    start();
    output->refuse_opens(std::nullopt);
    handle->play(kAviso);
    ASSERT_TRUE(wait([](const auto& s) { return s.opens == 1 && s.sounding == 1; }));
    EXPECT_EQ(output->pull(32), samples_of(kAviso, 32)) << "a later open plays";
    finish();
}

// Two refused opens give one warning, the open that succeeds clears the mark, and the refusals
// after the failure give one more: two warnings from four refused opens.
TEST_F(ThreadFixture, AWarningComesBackAfterAnOpenInBetween) {
    output->refuse_opens("none yet");
    start();
    handle->play(kErro);
    handle->play(kErro);
    // Both refusals must have happened before opens are allowed again, or a queued sound could
    // open the output too early.
    ASSERT_TRUE(wait([](const auto& s) { return s.refused == 2; }));
    output->refuse_opens(std::nullopt);
    handle->play(kAviso);
    ASSERT_TRUE(wait([](const auto& s) { return s.opens == 1; }));
    output->refuse_opens("gone");
    // Only marks the output as failed; the next play command drops it and tries the open that is
    // now refused.
    output->fail("Connection terminated");
    handle->play(kAviso);
    handle->play(kAviso);
    finish();
    EXPECT_EQ(count("the sound output failed; reopening on the next sound"), 1U);
    EXPECT_EQ(count("no sound output; staying silent until one opens"), 2U);
}

TEST_F(ThreadFixture, OutputErrorStopsEverythingLoopsTooAndReopens) {
    start();
    handle->play_looped("chamada", "tavix-som-chamada.wav");
    handle->play(kErro);
    ASSERT_TRUE(wait([](const auto& s) { return s.sounding == 2; }));
    output->fail("Connection terminated");
    handle->play(kAviso);
    // One attached player on the second open means that the loop and the first one-shot are gone
    // and were not carried over.
    ASSERT_TRUE(wait([](const auto& s) { return s.opens == 2 && s.attached == 1; }));
    EXPECT_EQ(output->pull(16), samples_of(kAviso, 16)) << "only the new sound";
    finish();
    const auto failures = log.with_message("the sound output failed; reopening on the next sound");
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].field("error"), "Connection terminated");
}

// Adds as the mixer should: the sum is made in int, so 30000 + 30000 is 60000 before it is clamped
// to 32767. Both inputs must have the same length.
std::vector<std::int16_t> sum(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    std::vector<std::int16_t> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(a[i] + b[i], -32768, 32767));
    return out;
}

TEST_F(ThreadFixture, LoopIsReplacedByItsId) {
    start();
    handle->play_looped("l", "tavix-som-chamada.wav");
    handle->play_looped("l", "tavix-som-chamando.wav");
    handle->play_looped("m", "tavix-som-nada.wav");
    handle->play(kErro);  // once it sounds, every command before it was handled
    // The two are the second loop under l and the one-shot; the first loop was replaced, and the
    // missing file left nothing under m.
    ASSERT_TRUE(wait([](const auto& s) { return s.attached == 2; }));
    EXPECT_EQ(output->pull(256), sum(samples_of("tavix-som-chamando.wav", 256), samples_of(kErro, 256)));
    // A file that cannot play still ends the loop that had this id. The one player left is the
    // one-shot's.
    handle->play_looped("l", "tavix-som-nada.wav");
    ASSERT_TRUE(wait([](const auto& s) { return s.attached == 1; })) << "no loop remains for l";
    finish();
}

TEST_F(ThreadFixture, TwoPlaysAreMixed) {
    start();
    handle->play(kErro);
    handle->play(kAviso);
    ASSERT_TRUE(wait([](const auto& s) { return s.sounding == 2; }));
    // The files are summed from their first frames, so this also shows that neither sound moves on
    // before the output is pulled.
    EXPECT_EQ(output->pull(1024), sum(samples_of(kErro, 1024), samples_of(kAviso, 1024)));
    finish();
}

TEST_F(ThreadFixture, QueueIsDrainedAfterTheLastHandleAndSilentHandlesDoNothing) {
    output->refuse_opens("none");
    start();
    // The names differ because a repeated one would be logged only once; fifty warnings then prove
    // fifty handled commands.
    for (int i = 0; i < 50; ++i) handle->play("tavix-som-nada-" + std::to_string(i) + ".wav");
    finish();
    EXPECT_EQ(count("a sound of the pack does not play"), 50U)
        << "every queued command handled before the end";
    // Missing files are turned away before the output is needed, so nothing was opened.
    EXPECT_EQ(output->state().open, false);

    const auto silent = SoundHandle::silent();
    silent.play(kErro);
    silent.play_looped("x", kErro);
    EXPECT_TRUE(silent.is_silent());
    // The count has not moved: a silent handle has no queue to send to.
    EXPECT_EQ(count("a sound of the pack does not play"), 50U);
}

}  // namespace
}  // namespace platform::sound
