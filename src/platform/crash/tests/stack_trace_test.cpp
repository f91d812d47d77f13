/*
 * Checks captured stack traces against functions whose place on the stack is known. The helpers
 * are kept out of line, or forced inline, so that index 0 is the capture itself and index 1 its
 * caller. The tests cover the frame limit, the naming of frames and the fallback when the symbol
 * library cannot be loaded.
 */
#include "platform/crash/stack_trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::crash {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each level adds one frame, and the innermost call captures; its count is handed back unchanged
// through all levels.
[[gnu::noinline]] std::size_t frames_deep(int depth) {
    if (depth == 0) return capture_frames().size();
    const std::size_t count = frames_deep(depth - 1);
    asm volatile("");  // keeps the call from becoming a jump
    return count;
}

[[gnu::noinline]] std::vector<Frame> frames_from_here() {
    std::vector<Frame> frames = capture_frames();
    asm volatile("");
    return frames;
}

// Has no stack frame of its own, so its name can only come from the debug information on inlined
// calls.
[[gnu::always_inline]] inline std::vector<Frame> inlined_capture() {
    return capture_frames();
}

[[gnu::noinline]] std::vector<Frame> frames_through_an_inlined_call() {
    std::vector<Frame> frames = inlined_capture();
    asm volatile("nop");  // differs from frames_from_here, so the two are not folded into one
    return frames;
}

TEST(StackTraceTest, ADeepStackStopsAtTheFrameLimit) {
    EXPECT_EQ(frames_deep(500), kMaxCapturedFrames);
}

TEST(StackTraceTest, FramesNameTheirModuleOffsetSymbolAndLine) {
    const std::vector<Frame> frames = frames_from_here();
    // The capture, the helper and this test body make three.
    ASSERT_GE(frames.size(), 3u);
    for (const Frame& frame : frames) {
        ASSERT_TRUE(frame.module.has_value());
        ASSERT_TRUE(frame.offset.has_value());
        // No padding is allowed: "0x0" and "0x1f" match, "0x01f" does not.
        EXPECT_THAT(*frame.offset, MatchesRegex("0x(0|[1-9a-f][0-9a-f]*)"));
    }
    ASSERT_TRUE(frames[0].symbol.has_value());
    EXPECT_THAT(*frames[0].symbol, HasSubstr("platform::crash::capture_frames("));

    const Frame& caller = frames[1];
    EXPECT_EQ(caller.module, "platform_crash_tests");
    ASSERT_TRUE(caller.symbol.has_value());
    EXPECT_THAT(*caller.symbol, HasSubstr("frames_from_here()"));
    ASSERT_TRUE(caller.file.has_value());
    // From the source tree on, whatever folder the build sits in.
    EXPECT_THAT(*caller.file, MatchesRegex("src/platform/crash/tests/stack_trace_test\\.cpp:[0-9]+"));
}

TEST(StackTraceTest, AnInlinedCallIsNamedByItsOwnFunction) {
    const std::vector<Frame> frames = frames_through_an_inlined_call();
    ASSERT_GE(frames.size(), 2u);
    ASSERT_TRUE(frames[1].symbol.has_value());
    // The inlined function is named, not the one whose machine code contains it.
    EXPECT_THAT(*frames[1].symbol, HasSubstr("inlined_capture"));
}

TEST(StackTraceTest, WithoutTheSymbolLibraryFramesKeepTheirModuleAndOffsetAndTheReasonIsTold) {
    std::optional<base::Error> missing;
    const std::vector<Frame> frames = capture_frames("libtavix-absent-dw.so.1", &missing);
    ASSERT_GE(frames.size(), 2u);
    for (const Frame& frame : frames) {
        EXPECT_TRUE(frame.module.has_value());
        EXPECT_TRUE(frame.offset.has_value());
        EXPECT_FALSE(frame.symbol.has_value());
        EXPECT_FALSE(frame.file.has_value());
    }
    EXPECT_EQ(frames[1].module, "platform_crash_tests");
    ASSERT_TRUE(missing.has_value());
    EXPECT_THAT(missing->display(), HasSubstr("could not load libtavix-absent-dw.so.1"));

    // A later capture with the real library must still find symbols, so the failed load above may
    // not stick.
    std::optional<base::Error> none;
    EXPECT_TRUE(capture_frames(kSymbolLibrary, &none)[0].symbol.has_value());
    EXPECT_FALSE(none.has_value());
}

}  // namespace
}  // namespace platform::crash
