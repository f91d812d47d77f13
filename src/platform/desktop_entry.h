#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/user_environment.h"

// The desktop's own files that stand in for registry entries: application
// entries, the default-handler list, autostart entries.
namespace platform::desktop {

// One argument of an Exec line, quoted by the desktop-entry rules: inside
// double quotes `"`, `` ` ``, `$` and `\` are escaped, `%` doubles, and the
// string-value escape then doubles every backslash. Control characters cannot
// be written and give an error.
base::Result<std::string> quote_exec_argument(std::string_view argument);

// $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default ~/.config).
base::Result<std::filesystem::path> data_home(const UserEnvironment& environment);
base::Result<std::filesystem::path> config_home(const UserEnvironment& environment);

// The path of the running executable, valid UTF-8.
base::Result<std::string> executable_path();

// `contents` of a mimeapps.list with `key=value` set in its [Default
// Applications] group; every other line is kept as it stands.
std::string set_default_application(std::string_view contents, std::string_view key, std::string_view value);

// The value of `key` in the [Desktop Entry] group, if any.
std::optional<std::string> entry_value(std::string_view contents, std::string_view key);

}  // namespace platform::desktop
