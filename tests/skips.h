#pragma once

#include <initializer_list>

namespace process_tests {

class XDisplay;

// How a process test gives up where it cannot run, and how its program tells ctest.

// Set by .ci/run, whose set-up installed every tool the process tests use: there a process test that
// skips fails, so a run cannot pass by not running.
inline constexpr const char* kEveryToolInstalled = "TAVIX_EVERY_TOOL_INSTALLED";

// The line a process test program prints at its end when a test skipped and none failed: a program whose
// tests run as one ctest test is then shown as skipped, not passed (SKIP_REGULAR_EXPRESSION in
// tests/CMakeLists.txt), and a failure beside the skip still fails it.
inline constexpr const char* kSkippedMark = "[ SKIPPED, NONE FAILED ]";

// True when `program` is found on PATH.
bool have_program(const char* program);

// Whether a process test can run here: `display` up and each of `programs` on PATH. When it cannot, the
// test is skipped, naming what is missing, and the caller returns.
bool can_run_here(const XDisplay& display, std::initializer_list<const char*> programs);

}  // namespace process_tests
