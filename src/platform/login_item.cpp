/*
 * Manages the desktop file that starts the program at sign-in. entry() works out the paths and the
 * command, and both other functions begin with it, so its errors come back through them.
 * is_enabled reads the person's file first and then the system ones; set_enabled writes or deletes
 * the person's file only. Nothing is cached: each call looks at the disk again.
 */
#include "platform/login_item.h"

#include <cerrno>
#include <cstdio>

#include "base/atomic_file.h"
#include "platform/desktop_entry.h"

namespace platform::login_item {
namespace {

constexpr std::string_view kFileName = "com.penvor.tavix.desktop";

// An autostart file switches the item on unless it hides itself.
bool file_enables(const std::filesystem::path& file, bool& found) {
    auto contents = base::read_file(file);
    // `found` stays false for a file that cannot be read, which tells the caller to go on to the
    // next one.
    if (!contents) return false;
    found = true;
    const auto hidden = desktop::entry_value(*contents, "Hidden");
    const auto gnome = desktop::entry_value(*contents, "X-GNOME-Autostart-enabled");
    // Only the exact texts count: Hidden=true or X-GNOME-Autostart-enabled=false switches the item
    // off, other values leave it on.
    return hidden != "true" && gnome != "false";
}

}  // namespace

base::Result<Entry> entry(const UserEnvironment& environment, std::optional<std::string> exe) {
    if (!exe) {
        auto found = desktop::executable_path();
        if (!found) return std::unexpected(found.error());
        exe = std::move(*found);
    }
    auto config = desktop::config_home(environment);
    if (!config) return std::unexpected(base::Error("configuring the login item", config.error()));
    auto quoted = desktop::quote_exec_argument(*exe);
    if (!quoted) return std::unexpected(base::Error("configuring the login item", quoted.error()));
    Entry e{.name = "Tavix",
            .program = *quoted,
            .arguments = {"--minimized"},
            .file = *config / "autostart" / kFileName};
    std::string dirs = environment.variable("XDG_CONFIG_DIRS").value_or("");
    // A variable that is set but empty is treated like a missing one.
    if (dirs.empty()) dirs = "/etc/xdg";
    // Splits at colons and skips empty parts. "/a::/b" gives /a from 0 to 2, nothing at 3, /b from
    // 4 to 6, and start 7 ends the loop. The order is kept, because is_enabled lets the first
    // readable file decide.
    for (std::size_t start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        if (end > start)
            e.system_files.push_back(std::filesystem::path(dirs.substr(start, end - start)) / "autostart" /
                                     kFileName);
        start = end + 1;
    }
    return e;
}

base::Result<bool> is_enabled(const UserEnvironment& environment, std::optional<std::string> exe) {
    auto e = entry(environment, std::move(exe));
    if (!e) return std::unexpected(e.error());
    // The person's own file wins over the system's: it can switch a system entry off.
    bool found = false;
    const bool own = file_enables(e->file, found);
    if (found) return own;
    for (const auto& file : e->system_files) {
        found = false;
        const bool system = file_enables(file, found);
        if (found) return system;
    }
    return false;
}

base::Result<void> set_enabled(bool enabled, const UserEnvironment& environment,
                               std::optional<std::string> exe) {
    auto e = entry(environment, std::move(exe));
    if (!e) return std::unexpected(e.error());
    if (enabled) {
        std::string exec = e->program;
        // Gives a command such as "/opt/tavix" --minimized. Arguments are added without quotes, so
        // one containing a blank would be read as two.
        for (const auto& argument : e->arguments) exec += " " + argument;
        const std::string contents =
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=" +
            e->name +
            "\n"
            "Exec=" +
            exec +
            "\n"
            "X-GNOME-Autostart-enabled=true\n"
            "Terminal=false\n";
        // The whole file is replaced, so keys that someone added to it by hand are lost.
        auto written = base::write_file_atomically(e->file, contents);
        if (!written) return std::unexpected(base::Error("adding the login item", written.error()));
        return {};
    }
    // A file that is already gone counts as success, so removing the item twice is no error.
    if (std::remove(e->file.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(base::Error("removing the login item", base::system_error(errno)));
    }
    return {};
}

}  // namespace platform::login_item
