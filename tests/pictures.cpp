/*
 * Saves the pictures a test compares as PNG files and builds the text that points a failure
 * message at them. The two comparisons touch the disk only when they fail. Each file goes through
 * keep_picture, which asks test_output_folder for a folder made from the running test's name, so
 * pictures of different tests stay apart.
 */
#include "pictures.h"

#include <QString>
#include <cstdlib>
#include <string>

namespace process_tests {
namespace {

// Writes both pictures; the text that names their paths.
std::string keep_both(const QImage& first, std::string_view first_role, const QImage& seen,
                      std::string_view name) {
    return keep_picture(first, std::string(name) + "-" + std::string(first_role)) +
           keep_picture(seen, std::string(name) + "-seen");
}

}  // namespace

std::string keep_pictures(const QImage& expected, const QImage& seen, std::string_view name) {
    return keep_both(expected, "expected", seen, name);
}

std::string keep_picture(const QImage& picture, std::string_view name) {
    const std::filesystem::path path = test_output_folder() / (std::string(name) + ".png");
    // The format follows from the .png suffix. A null picture, like a folder that could not be
    // made, ends in the "could not be written" text and not in an error of its own.
    const bool saved = picture.save(QString::fromStdString(path.string()));
    return "\n  " + path.string() + (saved ? "" : " (could not be written)");
}

std::string keep_before_and_seen(const QImage& before, const QImage& seen, std::string_view name) {
    return keep_both(before, "before", seen, name);
}

void keep_for_a_look(const QImage& screen, std::string_view name) {
    if (!qEnvironmentVariableIsEmpty("TAVIX_PROCESS_SCREENSHOTS")) keep_picture(screen, name);
}

std::filesystem::path test_output_folder() {
    const char* chosen = std::getenv("TAVIX_TEST_OUTPUT");
    std::filesystem::path folder = chosen != nullptr && *chosen != '\0'
                                       ? std::filesystem::path(chosen)
                                       : std::filesystem::current_path() / "test-output";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string full = std::string(test->test_suite_name()) + "." + test->name();
        // Parameterized tests have slashes in their names: Screens/Look.Opens/0 becomes the one
        // folder Screens_Look.Opens_0, not three nested ones.
        for (char& c : full) {
            if (c == '/') c = '_';
        }
        folder /= full;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return std::filesystem::absolute(folder, ignored);
}

::testing::AssertionResult same_picture(const QImage& expected, const QImage& seen, std::string_view name) {
    // Two null pictures compare equal, so without the null check a test that got no picture at all
    // would pass.
    if (!expected.isNull() && expected == seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << ": the picture seen is not the one expected" << keep_pictures(expected, seen, name);
}

::testing::AssertionResult different_pictures(const QImage& unwanted, const QImage& seen,
                                              std::string_view name) {
    // A null picture differs from any real one, so it has to be refused before the comparison.
    if (!seen.isNull() && unwanted != seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": the picture seen is the one it should differ from"
                                         << keep_both(unwanted, "unwanted", seen, name);
}

}  // namespace process_tests
