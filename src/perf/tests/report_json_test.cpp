/*
 * Pins the JSON text of reports at three levels: single numbers, whole reports against golden
 * files, and one report altered to hold awkward strings and missing values. The whole reports come
 * from the shared fixture, so the fixture and the golden files must change together.
 */
#include "perf/report_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "perf/tests/report_fixture.h"
#include "test_support/temp_dir.h"

namespace perf {
namespace {

TEST(ReportJsonTest, NumbersAreShortestWithAFractionAndTheExponentAtTheEnds) {
    struct Case {
        double value;
        const char* text;
    };
    // Zero and magnitudes from 1e-5 up to, but not including, 1e16 are expected in plain notation,
    // with ".0" on whole numbers; beyond that range an exponent appears. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so the literal has already become 9007199254740992 before
    // it is formatted.
    const Case cases[] = {
        {16.0, "16.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {16.73, "16.73"},
        {1e15, "1000000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e16, "1e16"},
        {-1e16, "-1e16"},
        {2.5e17, "2.5e17"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {1e-6, "1e-6"},
        {9.999999999999999e-6, "9.999999999999999e-6"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.text) << c.text;
}

TEST(ReportJsonTest, EachScenarioMatchesItsGoldenFileByteForByte) {
    for (const auto scenario : {Scenario::Startup, Scenario::Idle, Scenario::Scroll}) {
        const auto name = std::string(scenario_text(scenario));
        const auto golden = test_support::read_text(std::string(PERF_FIXTURES) + "/report_" + name + ".json");
        EXPECT_EQ(report_json(testing::sample_report(scenario)), golden) << name;
    }
}

TEST(ReportJsonTest, StringsAreEscapedAndAbsentValuesAreNull) {
    auto report = testing::sample_report(Scenario::Startup);
    // The space after \x01 ends the hex escape, which would otherwise swallow any hex digits that
    // follow.
    report.environment.os = "say \"hi\" \\ \t\x01 olá";
    report.environment.cpu = std::nullopt;
    report.environment.memory_bytes = std::nullopt;
    // This value is present but not finite, and must still read as null, like the absent ones
    // above.
    report.environment.display_refresh_hz = std::numeric_limits<double>::infinity();
    const auto json = report_json(report);
    EXPECT_NE(json.find(R"(    "os": "say \"hi\" \\ \t\u0001 olá",)"), std::string::npos) << json;
    EXPECT_NE(json.find("    \"cpu\": null,\n    \"logical_cpus\": 8,\n    \"memory_bytes\": null,\n"
                        "    \"display_refresh_hz\": null,\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("    \"first_frame_ms\": null,\n    \"first_frame_since_main_ms\": 412.5,"),
              std::string::npos)
        << json;
}

}  // namespace
}  // namespace perf
