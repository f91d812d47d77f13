#pragma once

#include <filesystem>

#include "base/error.h"
#include "perf/report.h"

namespace perf {

// Writes the report to `path`, creating its missing folders first; an existing file is replaced in place.
// Errors: "creating <folder>" (nothing written) or "writing <path>", with the system's error as the cause.
base::Result<void> write_report(const std::filesystem::path& path, const BenchReport& report);

}  // namespace perf
