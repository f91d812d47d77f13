/*
 * Helpers for freedesktop.org desktop files on Linux: finding the user's data and config folders
 * and the running executable, quoting an argument for an Exec line, and reading or editing
 * entries. The two text functions share one line-based reading of the format, tracking which
 * bracketed group they are in. They work on strings and leave file access to the caller.
 */
#include "platform/desktop_entry.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace platform::desktop {
namespace {

// Returns views into text, which must outlive them. A final newline adds no empty last line, so
// both "a\nb" and "a\nb\n" give a and b.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_group_header(std::string_view line) {
    return line.starts_with('[') && line.ends_with(']');
}

// Blanks around a line or a key, and at the end the CR of a file written with CRLF.
std::string_view trim(std::string_view s) {
    return base::trim_ascii_end(base::trim_ascii_start(s, base::kSpaceAndTab), " \t\r");
}

// The first equals sign ends the key, and the key must match exactly: Name[de]=x is not a line for
// Name, and a commented-out #Name=x is not one either.
bool line_has_key(std::string_view line, std::string_view key) {
    const auto eq = line.find('=');
    return eq != std::string_view::npos && trim(line.substr(0, eq)) == key;
}

base::Result<std::filesystem::path> xdg_home(const UserEnvironment& environment, std::string_view variable,
                                             std::string_view fallback) {
    // A relative or empty value counts as unset, and the fallback below the home folder is used.
    if (auto value = environment.variable(variable); value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value);
    }
    const auto home = environment.home();
    if (!home) return std::unexpected(base::Error("the OS reported no home folder"));
    return std::filesystem::path(*home) / fallback;
}

}  // namespace

// Two layers of escaping are applied at once, because a reader first undoes the string escapes of
// the file and then the quoting of the Exec line. So $ is written as \\$, which becomes \$ after
// the first step, and one backslash takes four. A percent sign is doubled since it would start a
// field code.
base::Result<std::string> quote_exec_argument(std::string_view argument) {
    std::string out = "\"";
    for (const char c : argument) {
        // Without the cast, the bytes of non-ASCII characters would be negative where char is
        // signed, and would be rejected as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::unexpected(base::Error("the path holds a control character"));
        }
        switch (c) {
            case '"':
                out += "\\\\\"";
                break;
            case '`':
                out += "\\\\`";
                break;
            case '$':
                out += "\\\\$";
                break;
            case '\\':
                out += "\\\\\\\\";
                break;
            case '%':
                out += "%%";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

base::Result<std::filesystem::path> data_home(const UserEnvironment& environment) {
    return xdg_home(environment, "XDG_DATA_HOME", ".local/share");
}

base::Result<std::filesystem::path> config_home(const UserEnvironment& environment) {
    return xdg_home(environment, "XDG_CONFIG_HOME", ".config");
}

base::Result<std::string> executable_path() {
    std::error_code ec;
    // On Linux this link leads to the binary of the running process, whatever name it was started
    // by.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(base::Error("finding the executable", base::Error(ec.message())));
    if (!base::is_valid_utf8(path.native())) {
        return std::unexpected(base::Error("the executable path is not UTF-8", base::Error("invalid UTF-8")));
    }
    return path.string();
}

// Copies the contents line by line and puts key=value in place of the key's first line in the
// group, or at the group's end if there is none. With k=old and k=older in the group, setting k to
// new leaves the single line k=new. The written flag spans the whole text, so a repeated group
// does not get the line twice.
std::string set_default_application(std::string_view contents, std::string_view key, std::string_view value) {
    constexpr std::string_view kGroup = "[Default Applications]";
    const std::string wanted = std::string(key) + "=" + std::string(value);
    std::string out;
    bool in_group = false;
    bool group_seen = false;
    bool written = false;
    const auto lines = split_lines(contents);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (is_group_header(trim(line))) {
            // The next header ends the group, so this is the last chance to add the line inside
            // it.
            if (in_group && !written) {
                out += wanted + "\n";
                written = true;
            }
            in_group = trim(line) == kGroup;
            group_seen = group_seen || in_group;
        } else if (in_group && line_has_key(line, key)) {
            // Later lines for the same key are dropped, so the new value has no rival.
            if (!written) out += wanted + "\n";
            written = true;
            continue;
        }
        // The untrimmed line is copied, which keeps its blanks and any CR; a last line without a
        // newline gains one.
        out.append(line);
        out.push_back('\n');
    }
    // The group was the last one in the text, so no header came to trigger the insertion above.
    if (in_group && !written) {
        out += wanted + "\n";
        written = true;
    }
    if (!group_seen) {
        // Sets the new group off with a blank line, unless the text is empty or already ends in
        // one.
        if (!out.empty() && !out.ends_with("\n\n")) out.push_back('\n');
        out += std::string(kGroup) + "\n" + wanted + "\n";
    }
    return out;
}

// The first matching line in the [Desktop Entry] group wins, and the same key in other groups,
// such as those of actions, is passed over. A key with nothing after the equals sign gives an
// empty string, not nullopt.
std::optional<std::string> entry_value(std::string_view contents, std::string_view key) {
    bool in_entry = false;
    for (const std::string_view line : split_lines(contents)) {
        if (is_group_header(trim(line))) {
            in_entry = trim(line) == "[Desktop Entry]";
        } else if (in_entry && line_has_key(line, key)) {
            // line_has_key has already found an equals sign, so find cannot fail here. Splitting
            // at the first one keeps later ones in the value: Exec = a=b gives a=b.
            return std::string(trim(line.substr(line.find('=') + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace platform::desktop
