#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>

namespace process_tests {

// Where the running test writes what it leaves for a look: $TAVIX_TEST_OUTPUT, or test-output in the
// working folder, then a folder named after the test. Made when it is missing.
std::filesystem::path test_output_folder();

// Writes `expected` and `seen` into the test's output folder as <name>-expected.png and <name>-seen.png;
// a text that names their paths, for a failure's message.
std::string keep_pictures(const QImage& expected, const QImage& seen, std::string_view name);

// Writes `picture` into the test's output folder as <name>.png; a text that names its path.
std::string keep_picture(const QImage& picture, std::string_view name);

// Writes the screen before an action and the one seen after it as <name>-before.png and <name>-seen.png;
// a text that names their paths.
std::string keep_before_and_seen(const QImage& before, const QImage& seen, std::string_view name);

// Keeps `screen` as <name>.png in the test's output folder for a look at a run that passed, when
// TAVIX_PROCESS_SCREENSHOTS is set.
void keep_for_a_look(const QImage& screen, std::string_view name);

// Succeeds when `seen` is the `expected` picture. Otherwise both are written into the test's output
// folder as <name>-expected.png and <name>-seen.png, and the failure names their paths.
::testing::AssertionResult same_picture(const QImage& expected, const QImage& seen, std::string_view name);

// Succeeds when `seen` differs from `unwanted`; otherwise both are written as <name>-unwanted.png and
// <name>-seen.png, and the failure names their paths.
::testing::AssertionResult different_pictures(const QImage& unwanted, const QImage& seen,
                                              std::string_view name);

}  // namespace process_tests
