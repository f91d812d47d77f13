/*
 * Makes a program the user's default handler for a URL scheme by writing a desktop entry and then
 * naming it in mimeapps.list. The folders and the quoted command are worked out first, so a
 * failure there ends the call before either file is written. The entry precedes the list, so the
 * list is not pointed at an entry that could not be written.
 */
#include "platform/link_scheme.h"

#include <cerrno>

#include "base/atomic_file.h"
#include "platform/desktop_entry.h"

namespace platform {
namespace {

// Keeps the error shape "could not write <path>: <system error>".
base::Result<void> write_entry_file(const std::filesystem::path& path, std::string_view contents) {
    auto written = base::write_file_atomically(path, contents);
    if (!written) return std::unexpected(base::Error("could not write " + path.string(), written.error()));
    return {};
}

}  // namespace

base::Result<void> register_url_scheme(std::string_view scheme, std::string_view display_name,
                                       std::string_view exe, const UserEnvironment& environment) {
    auto data = desktop::data_home(environment);
    if (!data) return std::unexpected(data.error());
    auto config = desktop::config_home(environment);
    if (!config) return std::unexpected(config.error());
    auto quoted = desktop::quote_exec_argument(exe);
    if (!quoted) return std::unexpected(quoted.error());

    // Each scheme gets its own entry file, and registering it again replaces that file.
    const std::string file_name = "com.penvor.tavix-" + std::string(scheme) + ".desktop";
    const std::string mime = "x-scheme-handler/" + std::string(scheme);
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        std::string(display_name) +
        "\n"
        "Comment=URL:" +
        std::string(display_name) +
        "\n"
        "Exec=" +
        *quoted +
        " %u\n"
        "MimeType=" +
        mime +
        ";\n"
        "NoDisplay=true\n"
        "Terminal=false\n";
    if (auto w = write_entry_file(*data / "applications" / file_name, entry); !w) return w;

    const std::filesystem::path list = *config / "mimeapps.list";
    // Stays empty when there is no list yet, which is no error. Any other read failure must stop
    // the call, because going on with empty contents would overwrite the user's existing
    // associations.
    std::string contents;
    if (auto existing = base::read_file(list)) {
        contents = std::move(*existing);
    } else if (existing.error().code != ENOENT) {
        return std::unexpected(
            base::Error("could not read " + list.string(), base::Error(existing.error().text)));
    }
    return write_entry_file(list, desktop::set_default_application(contents, mime, file_name));
}

}  // namespace platform
