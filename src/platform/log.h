#pragma once

#include <chrono>
#include <concepts>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// The structured log every module writes through:
//   platform::log::warn("platform::settings", "settings file is invalid; using defaults",
//                       {{"path", path}, {"error", error.display()}});
// Events pass the filter and go to the log file set up by init_logging, and to
// every live log::Capture (tests). Any thread may log; nothing here blocks on the disk.
namespace platform::log {

enum class Level { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_text(Level level);

// One named value of an event. Texts come from outside (links, paths, errors)
// and are quoted and escaped when written; numbers, flags and lists are
// written as they are formatted here.
struct Field {
    enum class Kind { Text, Verbatim };

    std::string name;
    std::string value;
    Kind kind = Kind::Text;

    Field(std::string_view name_, std::string_view text) : name(name_), value(text) {}
    Field(std::string_view name_, const std::string& text) : name(name_), value(text) {}
    Field(std::string_view name_, const char* text) : name(name_), value(text) {}
    Field(std::string_view name_, const std::filesystem::path& path);
    // The error with its causes, "saving the settings: writing …: disk full".
    Field(std::string_view name_, const base::Error& error) : name(name_), value(error.display()) {}
    // A list of texts, written as ["a", "b"].
    Field(std::string_view name_, const std::vector<std::string>& texts);
    Field(std::string_view name_, bool flag)
        : name(name_), value(flag ? "true" : "false"), kind(Kind::Verbatim) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Field(std::string_view name_, T number)
        : name(name_), value(std::to_string(number)), kind(Kind::Verbatim) {}
    Field(std::string_view name_, double number);
};

struct Event {
    std::chrono::system_clock::time_point time;
    Level level = Level::Info;
    std::string target;
    std::string message;
    std::vector<Field> fields;

    // The value of the first field called `name`, as given.
    [[nodiscard]] std::optional<std::string> field(std::string_view name) const;
};

// Whether an event of `level` for `target` would go anywhere; for call sites
// that would spend real work on building one.
bool enabled(Level level, std::string_view target);

void event(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

inline void trace(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
    event(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
    event(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
    event(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
    event(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
    event(Level::Error, target, message, fields);
}

}  // namespace platform::log
