#include "platform/log_daily_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/atomic_file.h"

namespace platform::log {
namespace {

constexpr std::string_view kPrefix = "tavix";
constexpr std::string_view kSuffix = "log";

struct LogFile {
    std::filesystem::path path;
    std::string name;
    std::int64_t created_ns;
};

// Birth time where the file system keeps one, else the last change.
std::int64_t creation_ns(const std::filesystem::path& path) {
    struct statx info{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return 0;
    const statx_timestamp stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return stamp.tv_sec * 1'000'000'000LL + stamp.tv_nsec;
}

}  // namespace

std::string log_file_name(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return std::string(kPrefix) + "." + buffer + "." + std::string(kSuffix);
}

void prune_log_files(const std::filesystem::path& folder, const std::string& opening, std::size_t kept) {
    std::error_code ec;
    std::vector<LogFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name == opening || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
        if (!entry.is_regular_file(ec)) continue;
        files.push_back({entry.path(), std::move(name), creation_ns(entry.path())});
    }
    if (files.size() < kept) return;
    // Files made in the same clock tick share a time; their names (dates) decide then.
    std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) {
        return a.created_ns != b.created_ns ? a.created_ns < b.created_ns : a.name < b.name;
    });
    const std::size_t remove = files.size() - (kept > 0 ? kept - 1 : 0);
    for (std::size_t i = 0; i < remove; ++i) std::filesystem::remove(files[i].path, ec);
}

base::Result<std::unique_ptr<DailyLogFile>> DailyLogFile::open(const std::filesystem::path& folder,
                                                               std::chrono::system_clock::time_point now) {
    std::unique_ptr<DailyLogFile> file(new DailyLogFile(folder));
    if (auto opened = file->open_day(std::chrono::floor<std::chrono::days>(now)); !opened) {
        return std::unexpected(opened.error().context("opening the log file"));
    }
    return file;
}

DailyLogFile::~DailyLogFile() {
    if (fd_ >= 0) ::close(fd_);
}

base::Result<void> DailyLogFile::open_day(std::chrono::sys_days day) {
    const std::string name = log_file_name(day);
    prune_log_files(folder_, name, kLogFilesKept);
    const std::filesystem::path path = folder_ / name;
    // O_APPEND and one write per line: two processes of one day share the file
    // without cutting into each other's lines.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(base::system_error(errno).context(path.string()));
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    day_ = day;
    return {};
}

void DailyLogFile::write(std::chrono::system_clock::time_point time, std::string_view line) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    // Only forward: a clock stepped back keeps writing into today's file. When
    // the new day's file cannot be opened the lines go on into the old one
    // (tried once a day, not once a line).
    if (day > day_ && !open_day(day)) day_ = day;
    if (fd_ >= 0) (void)base::write_all(fd_, line);
}

}  // namespace platform::log
