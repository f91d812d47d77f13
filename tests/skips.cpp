#include "skips.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "x_display.h"

namespace process_tests {
namespace {

// Fails a test that skipped where every tool is installed, and prints kSkippedMark at the end of a program
// in which a test skipped and none failed.
class SkipWatch : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped() && qEnvironmentVariableIsSet(kEveryToolInstalled))
            ADD_FAILURE() << test.name() << " skipped, but " << kEveryToolInstalled
                          << " says every tool the process tests use is installed";
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        if (unit.skipped_test_count() == 0 || unit.Failed()) return;
        std::printf("%s %d of %d tests skipped\n", kSkippedMark, unit.skipped_test_count(),
                    unit.test_to_run_count());
        std::fflush(stdout);
    }
};

// Every process test program asks have_program or can_run_here, so links this file and watches its skips.
[[maybe_unused]] const bool kSkipsWatched = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipWatch);
    return true;
}();

}  // namespace

bool have_program(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

bool can_run_here(const XDisplay& display, std::initializer_list<const char*> programs) {
    std::string missing;
    for (const char* program : programs) {
        if (!have_program(program)) missing += std::string(missing.empty() ? "" : ", ") + program;
    }
    if (!missing.empty()) missing += " not installed";
    if (!display.available())
        missing += std::string(missing.empty() ? "" : "; ") + "Xvfb missing or not started";
    if (missing.empty()) return true;
    [&] { GTEST_SKIP() << missing; }();
    return false;
}

}  // namespace process_tests
