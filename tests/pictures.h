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

// Succeeds when `seen` is the `expected` picture. Otherwise both are written into the test's output
// folder as <name>-expected.png and <name>-seen.png, and the failure names their paths.
::testing::AssertionResult same_picture(const QImage& expected, const QImage& seen, std::string_view name);

// Succeeds when `seen` differs from `unwanted`; otherwise both are written as <name>-unwanted.png and
// <name>-seen.png, and the failure names their paths.
::testing::AssertionResult different_pictures(const QImage& unwanted, const QImage& seen,
                                              std::string_view name);

}  // namespace process_tests
