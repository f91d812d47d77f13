#include "pictures.h"

#include <QString>
#include <cstdlib>
#include <string>

namespace process_tests {
namespace {

// Writes both pictures; the text that names their paths.
std::string keep_both(const QImage& first, std::string_view first_role, const QImage& seen,
                      std::string_view name) {
    const std::filesystem::path folder = test_output_folder();
    std::string text;
    for (const auto& [picture, role] :
         {std::pair{&first, first_role}, std::pair{&seen, std::string_view("seen")}}) {
        const std::filesystem::path path = folder / (std::string(name) + "-" + std::string(role) + ".png");
        const bool saved = picture->save(QString::fromStdString(path.string()));
        text += "\n  " + std::string(role) + ": " + path.string() + (saved ? "" : " (could not be written)");
    }
    return text;
}

}  // namespace

std::string keep_pictures(const QImage& expected, const QImage& seen, std::string_view name) {
    return keep_both(expected, "expected", seen, name);
}

std::filesystem::path test_output_folder() {
    const char* chosen = std::getenv("TAVIX_TEST_OUTPUT");
    std::filesystem::path folder = chosen != nullptr && *chosen != '\0'
                                       ? std::filesystem::path(chosen)
                                       : std::filesystem::current_path() / "test-output";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string full = std::string(test->test_suite_name()) + "." + test->name();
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
    if (!expected.isNull() && expected == seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << ": the picture seen is not the one expected" << keep_pictures(expected, seen, name);
}

::testing::AssertionResult different_pictures(const QImage& unwanted, const QImage& seen,
                                              std::string_view name) {
    if (!seen.isNull() && unwanted != seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": the picture seen is the one it should differ from"
                                         << keep_both(unwanted, "unwanted", seen, name);
}

}  // namespace process_tests
