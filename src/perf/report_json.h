#pragma once

#include <string>

#include "perf/report.h"

namespace perf {

// The report as the harness reads it: two-space indents per level, every key in its fixed order, null for
// absent and non-finite values, no line break after the last "}".
std::string report_json(const BenchReport& report);

// The shortest text that reads back to `value`, with ".0" on whole numbers and the exponent form from 1e16
// up and below 1e-5 ("1e-6", "2.5e17"); "null" when it is not finite.
std::string json_number(double value);

}  // namespace perf
