/*
 * Feeds literal argument lists to the command line parser and pins down both outcomes: the exact
 * text of a refusal and the stored values of an accepted line. Two small helpers unwrap the parse
 * result, one into a string for comparing messages, the other into an options value. The tests are
 * tables walked by a loop, so a new case is normally one more row. Rows for refusals carry the
 * expected message, while rows for accepted lines carry a small check that looks only at the
 * options it cares about.
 */
#include "platform/launch_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

using Args = std::vector<std::string>;

// Folds both outcomes into one string so that a row needs a single comparison. The marker
// `<parsed>` equals none of the expected messages, so a line that is wrongly accepted shows up as
// a readable mismatch, and the error is read only when there is one.
std::string error_of(const Args& args) {
    const auto parsed = parse_launch_options(args);
    return parsed ? std::string("<parsed>") : parsed.error().display();
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the caller therefore goes on with default options, and its own checks may fail as well. The
// streamed error text is evaluated only on failure, so a successful result is never asked for its
// error.
LaunchOptions parsed(const Args& args) {
    auto options = parse_launch_options(args);
    EXPECT_TRUE(options) << options.error().display();
    return options.value_or(LaunchOptions{});
}

TEST(LaunchOptionsTest, NoArgumentsKeepEveryDefault) {
    const LaunchOptions options = parsed({});
    EXPECT_TRUE(options.links.empty());
    // One optional holding a value is enough to make the whole expression true, so this single
    // check covers them all, though a failure does not say which one was set.
    EXPECT_FALSE(options.home || options.out || options.items || options.bench || options.window_size ||
                 options.screenshots);
    EXPECT_EQ(options.speed, 3000.0);
    EXPECT_EQ(options.seconds, 10.0);
    EXPECT_FALSE(options.minimized || options.simulate_crash || options.simulate_native_crash ||
                 options.test_notification || options.register_url_scheme);
}

// Option names must match whole and in the same case, so neither `--Minimized` nor `--home=C:\x`
// is split or folded into a known option. A value counts as missing when the list ends after its
// option. For `--items`, 18446744073709551616 is 2^64, one more than 64 unsigned bits can hold.
// The window size `1e-50x600` is refused like `0x600`, since 1e-50 rounds to zero in single
// precision.
TEST(LaunchOptionsTest, RefusedCommandLinesGiveTheirExactMessage) {
    const struct {
        Args args;
        // Compared in full, so changing any wording in the parser means changing these rows too.
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option `--bogus`"},
        {{""}, "unknown option ``"},
        {{"-h"}, "unknown option `-h`"},
        {{"--help"}, "unknown option `--help`"},
        {{"file.txt"}, "unknown option `file.txt`"},
        {{"--home=C:\\x"}, "unknown option `--home=C:\\x`"},
        {{"--out=x"}, "unknown option `--out=x`"},
        {{"--Minimized"}, "unknown option `--Minimized`"},
        {{"-x://y"}, "unknown option `-x://y`"},
        {{"--crash-monitor", "sock"}, "unknown option `--crash-monitor`"},
        {{"--crash-monitor", "a", "b", "c"}, "unknown option `--crash-monitor`"},
        {{"--items"}, "--items needs a value"},
        {{"--minimized", "--home"}, "--home needs a value"},
        {{"--window-size"}, "--window-size needs a value"},
        {{"--bench", "Idle"}, "unknown benchmark scenario `Idle`"},
        {{"--bench", ""}, "unknown benchmark scenario ``"},
        {{"--items", "-1"}, "--items expects a whole number: invalid digit found in string"},
        {{"--items", "+"}, "--items expects a whole number: invalid digit found in string"},
        {{"--items", "++1"}, "--items expects a whole number: invalid digit found in string"},
        {{"--items", " 1"}, "--items expects a whole number: invalid digit found in string"},
        {{"--items", "1.0"}, "--items expects a whole number: invalid digit found in string"},
        {{"--items", ""}, "--items expects a whole number: cannot parse integer from empty string"},
        {{"--items", "18446744073709551616"},
         "--items expects a whole number: number too large to fit in target type"},
        {{"--speed", ""}, "--speed expects pixels per second: cannot parse float from empty string"},
        {{"--speed", "fast"}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "nan(1)"}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "0x10"}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "1e"}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "."}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "+-1"}, "--speed expects pixels per second: invalid float literal"},
        {{"--speed", "1,5"}, "--speed expects pixels per second: invalid float literal"},
        {{"--seconds", "10s"}, "--seconds expects a number: invalid float literal"},
        {{"--seconds", " 10"}, "--seconds expects a number: invalid float literal"},
        {{"--seconds", "infinit"}, "--seconds expects a number: invalid float literal"},
        {{"--window-size", "1280X800"}, "--window-size expects <width>x<height>, got `1280X800`"},
        {{"--window-size", "1280x800x2"}, "--window-size expects <width>x<height>, got `1280x800x2`"},
        {{"--window-size", "0x600"}, "--window-size expects <width>x<height>, got `0x600`"},
        {{"--window-size", "x600"}, "--window-size expects <width>x<height>, got `x600`"},
        {{"--window-size", "800x-1"}, "--window-size expects <width>x<height>, got `800x-1`"},
        {{"--window-size", "nanx600"}, "--window-size expects <width>x<height>, got `nanx600`"},
        {{"--window-size", "1e-50x600"}, "--window-size expects <width>x<height>, got `1e-50x600`"},
        // The first error ends the parse: the later bad argument is never looked at.
        {{"--bogus", "--items", "x"}, "unknown option `--bogus`"},
        {{"--items", "x", "--bogus"}, "--items expects a whole number: invalid digit found in string"},
    };
    // EXPECT keeps the loop going after a mismatch, so one run reports every bad row, and the
    // printed arguments tell which row it was.
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.args), c.message) << testing::PrintToString(c.args);
    }
}

// Floating-point values beyond the range of a double are not errors, unlike an oversized
// `--items`: 1e400 is stored as infinity and 1e-400 as 0. When an option is repeated the last
// value stays, so `--items 1 --items 2` leaves 2. NaN rows go through std::isnan because NaN never
// equals itself.
TEST(LaunchOptionsTest, AcceptedValuesAreStoredAsRead) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Args args;
        // Type erasure lets lambdas with and without captures share one array; each lambda has its
        // own type otherwise.
        std::function<void(const LaunchOptions&)> check;
    } cases[] = {
        {{"--items", "+12"}, [](auto& o) { EXPECT_EQ(o.items, 12u); }},
        {{"--items", "007"}, [](auto& o) { EXPECT_EQ(o.items, 7u); }},
        {{"--items", "0"}, [](auto& o) { EXPECT_EQ(o.items, 0u); }},
        {{"--items", "18446744073709551615"}, [](auto& o) { EXPECT_EQ(o.items, 18446744073709551615u); }},
        {{"--items", "1", "--items", "2"}, [](auto& o) { EXPECT_EQ(o.items, 2u); }},
        {{"--speed", "-5"}, [](auto& o) { EXPECT_EQ(o.speed, -5.0); }},
        {{"--speed", "+.5"}, [](auto& o) { EXPECT_EQ(o.speed, 0.5); }},
        {{"--speed", "5."}, [](auto& o) { EXPECT_EQ(o.speed, 5.0); }},
        {{"--speed", "0"}, [](auto& o) { EXPECT_EQ(o.speed, 0.0); }},
        {{"--speed", "1e400"}, [=](auto& o) { EXPECT_EQ(o.speed, inf); }},
        {{"--speed", "-1e400"}, [=](auto& o) { EXPECT_EQ(o.speed, -inf); }},
        {{"--speed", "1e-400"}, [](auto& o) { EXPECT_EQ(o.speed, 0.0); }},
        {{"--speed", "-InFiNiTy"}, [=](auto& o) { EXPECT_EQ(o.speed, -inf); }},
        {{"--speed", "NaN"}, [](auto& o) { EXPECT_TRUE(std::isnan(o.speed)); }},
        {{"--speed", "-nan"}, [](auto& o) { EXPECT_TRUE(std::isnan(o.speed)); }},
        {{"--seconds", "1e1"}, [](auto& o) { EXPECT_EQ(o.seconds, 10.0); }},
        {{"--seconds", "2.5E-1"}, [](auto& o) { EXPECT_EQ(o.seconds, 0.25); }},
        {{"--seconds", "+inf"}, [=](auto& o) { EXPECT_EQ(o.seconds, inf); }},
        {{"--window-size", "1280x800"}, [](auto& o) { EXPECT_EQ(o.window_size, (WindowSize{1280, 800})); }},
        {{"--window-size", "0.5x1e2"}, [](auto& o) { EXPECT_EQ(o.window_size, (WindowSize{0.5, 100})); }},
        {{"--window-size", "1e39xinf"},
         [](auto& o) {
             // 1e39 is above the largest float, about 3.4e38, so the width turns into infinity and
             // is accepted, just as the literal `inf` is for the height.
             const float f_inf = std::numeric_limits<float>::infinity();
             // The parentheses around the braced value are required: the preprocessor would take
             // its comma as a separator between macro arguments.
             EXPECT_EQ(o.window_size, (WindowSize{f_inf, f_inf}));
         }},
        {{"--bench", "idle", "--bench", "scroll"},
         [](auto& o) {
             EXPECT_EQ(o.bench, perf::Scenario::Scroll);
             // The default file name follows the scenario that finally applies. A name fixed while
             // reading the first `--bench` would still be bench-idle.json here.
             EXPECT_EQ(o.out, std::filesystem::path("bench-scroll.json"));
         }},
        {{"--bench", "idle"}, [](auto& o) { EXPECT_EQ(o.out, std::filesystem::path("bench-idle.json")); }},
        {{"--bench", "startup", "--out", "r.json"},
         [](auto& o) { EXPECT_EQ(o.out, std::filesystem::path("r.json")); }},
        // Outside a benchmark run --out has no effect.
        {{"--out", "r.json"}, [](auto& o) { EXPECT_FALSE(o.out); }},
        // A value option takes the next argument, whatever it looks like.
        {{"--bench", "idle", "--out", "--home"},
         [](auto& o) {
             EXPECT_EQ(o.out, std::filesystem::path("--home"));
             // An unset home shows that the argument was consumed as the path and not read a
             // second time as an option.
             EXPECT_FALSE(o.home);
         }},
        {{"--bench", "idle", "--out", "tavix://x"},
         [](auto& o) {
             EXPECT_EQ(o.out, std::filesystem::path("tavix://x"));
             // Standing alone, the same text would be collected as a link, so the empty list
             // proves it was used once.
             EXPECT_TRUE(o.links.empty());
         }},
        {{"--home", ""}, [](auto& o) { EXPECT_EQ(o.home, std::filesystem::path("")); }},
        {{"--home", "rel/dir/"}, [](auto& o) { EXPECT_EQ(o.home, std::filesystem::path("rel/dir/")); }},
        {{"--screenshots", "-shots"},
         [](auto& o) { EXPECT_EQ(o.screenshots, std::filesystem::path("-shots")); }},
        {{"tavix://server/a", "a://b", "x://"},
         [](auto& o) {
             EXPECT_EQ(o.links, (std::vector<std::string>{"tavix://server/a", "a://b", "x://"}));
         }},
        {{"--minimized", "--minimized", "--simulate-crash", "--simulate-native-crash", "--test-notification",
          "--register-url-scheme"},
         [](auto& o) {
             // `--minimized` appears twice in this row, so repeating a flag must neither fail nor
             // switch it back off.
             EXPECT_TRUE(o.minimized && o.simulate_crash && o.simulate_native_crash && o.test_notification &&
                         o.register_url_scheme);
         }},
    };
    for (const auto& c : cases) {
        // The checks cannot see the arguments, and a failure inside one reports only the lambda's
        // line; the trace adds the row to every message.
        SCOPED_TRACE(testing::PrintToString(c.args));
        c.check(parsed(c.args));
    }
}

}  // namespace
}  // namespace platform
