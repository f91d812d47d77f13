#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <string>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace ui_kit::testing {

// The scale this process draws at: QT_SCALE_FACTOR, which is read once as the application starts.
inline double process_scale() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                                        : 1;
}

// Runs this test program again in a process of its own, drawing at `scale`, with the tests `filter`
// picks; all `count` of them pass there. Skips in that run itself.
inline void expect_passes_at_scale(double scale, const std::string& filter, int count) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) GTEST_SKIP() << "this is the run at a scale";
    const test_support::TempDir temp;
    const auto log = temp / "at-scale.log";
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    try {
        test_support::run_program(
            {QCoreApplication::applicationFilePath().toStdString(), "--gtest_filter=" + filter}, log);
        const std::string ran = test_support::read_text(log);
        EXPECT_NE(ran.find("[  PASSED  ] " + std::to_string(count) + (count == 1 ? " test." : " tests.")),
                  std::string::npos)
            << ran;
        EXPECT_EQ(ran.find("[  FAILED  ]"), std::string::npos) << ran;
    } catch (const std::exception& failed) {
        ADD_FAILURE() << failed.what();
    }
    qunsetenv("QT_SCALE_FACTOR");
}

}  // namespace ui_kit::testing
