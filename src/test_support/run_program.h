#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// Runs a program found on PATH with these arguments (the first is its name), its output sent to
// `log` (appended), and waits for it by its process id. Throws when it cannot start or does not
// end with code 0; the message holds the log's text.
void run_program(const std::vector<std::string>& arguments, const std::filesystem::path& log);

}  // namespace test_support
