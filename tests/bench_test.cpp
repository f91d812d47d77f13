// The client's --bench runs on a private X server: each scenario's report, and a report that cannot be
// written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

class BenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<XDisplay>();
        if (!can_run_here(*display, {})) return;
    }
    // Runs the benchmark to its end; its exit code.
    int run(QStringList args, QProcessEnvironment x11 = {}) {
        x11 = display->environment(std::move(x11));
        Program program(profile, std::move(args), x11);
        const int code = program.wait_for_exit(std::chrono::seconds(60));
        standard_error = program.standard_error();
        return code;
    }

    std::unique_ptr<XDisplay> display;
    Profile profile;
    test_support::TempDir out;
    std::string standard_error;
};

TEST_F(BenchTest, EachScenarioWritesItsReportAndExitsNormally) {
    for (const char* scenario : {"startup", "idle", "scroll"}) {
        const auto path = out / (std::string(scenario) + ".json");
        ASSERT_EQ(
            run({"--bench", scenario, "--seconds", "1", "--out", QString::fromStdString(path.string())}), 0)
            << scenario << ": " << standard_error << profile.log_text();
        const auto report = nlohmann::json::parse(test_support::read_text(path));
        EXPECT_EQ(report["scenario"], scenario);
        EXPECT_EQ(report["window_left_front"], false) << scenario;
        for (const char* section : {"startup", "idle", "scroll"})
            EXPECT_EQ(report[section].is_null(), std::string_view(section) != scenario)
                << scenario << section;
        if (std::string_view(scenario) == "scroll") {
            const auto& scroll = report["scroll"];
            EXPECT_EQ(scroll["messages"], 10000);
            EXPECT_GT(scroll["rows_scrolled"].get<int>(), 0);
            // The distance is paced by the time that passed, up to the last step: at most one frame before
            // the end.
            const double speed = scroll["speed_px_per_s"].get<double>();
            const double asked = speed * scroll["seconds"].get<double>();
            const double longest_frame_px = speed * scroll["present_interval_ms"]["max"].get<double>() / 1000;
            EXPECT_LE(scroll["distance_px"].get<double>(), asked + 1) << scroll.dump();
            EXPECT_GE(scroll["distance_px"].get<double>(), asked - longest_frame_px - 1) << scroll.dump();
            EXPECT_GT(scroll["frames_drawn"].get<int>(), 1);
        }
    }
}

// With the default renderer each frame is synchronised on a render thread of its own: what the items
// make there (the mascot's texture cache) stays off the window's thread.
TEST_F(BenchTest, TheThreadedRendererDrawsTheFirstFrameWithoutThreadWarnings) {
    QProcessEnvironment threaded;
    threaded.insert("QT_QUICK_BACKEND", "");
    threaded.insert("QSG_RENDER_LOOP", "threaded");
    const auto path = out / "startup.json";
    ASSERT_EQ(run({"--bench", "startup", "--out", QString::fromStdString(path.string())}, threaded), 0)
        << standard_error << profile.log_text();
    EXPECT_EQ(standard_error.find("different thread"), std::string::npos) << standard_error;
}

TEST_F(BenchTest, AReportInAFolderThatCannotBeCreatedFailsTheRun) {
    test_support::write_text(out / "file", "");
    const auto path = out / "file" / "inside" / "bench.json";
    EXPECT_EQ(run({"--bench", "startup", "--out", QString::fromStdString(path.string())}), 1);
    EXPECT_NE(standard_error.find("could not write the benchmark report: creating " +
                                  (out / "file" / "inside").string()),
              std::string::npos)
        << standard_error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace process_tests
