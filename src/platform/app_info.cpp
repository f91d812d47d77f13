/*
 * Gathers the texts that describe the program and its machine. The system text joins the
 * distribution's name, read from os-release, with the kernel release from uname. Either may be
 * missing, and what is left is still used, so these steps return an empty or absent value instead
 * of an error. Text from the system and the environment is made valid UTF-8 on its way in.
 */
#include "platform/app_info.h"

#include <sys/utsname.h>

#include <QtGlobal>

#include "base/atomic_file.h"
#include "base/utf8.h"

namespace platform {
namespace {

// os-release values are shell-style: optionally quoted, with backslash escapes
// inside double quotes.
std::string unquote(std::string_view value) {
    // A lone quote character would otherwise count as both the opening and the closing one.
    if (value.size() < 2) return std::string(value);
    const char quote = value.front();
    if ((quote != '"' && quote != '\'') || value.back() != quote) return std::string(value);
    value = value.substr(1, value.size() - 2);
    // Within single quotes a backslash is an ordinary character, so nothing is unescaped.
    if (quote == '\'') return std::string(value);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::optional<std::string> kernel_release() {
    utsname names{};
    if (::uname(&names) != 0) return std::nullopt;
    return base::to_valid_utf8(names.release);
}

}  // namespace

std::string ui_framework_text() {
    // qVersion() reports the Qt library loaded at run time, which may differ from the one compiled
    // against.
    return std::string("Qt ") + qVersion();
}

std::string compose_os_text(std::string_view name, const std::optional<std::string>& build) {
    if (!build) return std::string(name);
    if (name.empty()) return *build;
    return std::string(name) + " (" + *build + ")";
}

std::string read_os_pretty_name(const std::filesystem::path& os_release) {
    const auto text = base::read_file(os_release);
    if (!text) return {};
    constexpr std::string_view kKey = "PRETTY_NAME=";
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack a line feed; rest is then emptied, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first matching line wins. The key must open the line, so an indented or commented
        // one is passed over.
        if (line.starts_with(kKey)) return base::to_valid_utf8(unquote(line.substr(kKey.size())));
    }
    return {};
}

AppInfo AppInfo::create(std::string version, std::string build, const std::filesystem::path& os_release,
                        const UserEnvironment& environment) {
    return AppInfo{
        .version = std::move(version),
        .build = std::move(build),
        .os = compose_os_text(read_os_pretty_name(os_release), kernel_release()),
        .home =
            environment.home().transform([](const std::string& home) { return base::to_valid_utf8(home); }),
    };
}

AppInfo AppInfo::create(std::string version, std::string build, const UserEnvironment& environment) {
    // os-release lives in /etc, with /usr/lib as the distribution's fallback.
    const std::filesystem::path etc = "/etc/os-release";
    const std::filesystem::path os_release = std::filesystem::exists(etc) ? etc : "/usr/lib/os-release";
    return create(std::move(version), std::move(build), os_release, environment);
}

}  // namespace platform
