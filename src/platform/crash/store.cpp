/*
 * Keeps crash reports on disk as one JSON file per report, and prunes them whenever they are
 * listed. A save goes through a temporary file that is written, flushed and only then renamed, so
 * an entry ending in ".json" holds complete text. A listing judges each such file by age and
 * content, sorts the good ones by modification time and deletes the rest, so calling it changes
 * the folder. Nothing is cached in memory: the folder is the only state the two sides share.
 */
#include "platform/crash/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "base/atomic_file.h"
#include "platform/log.h"

namespace platform::crash {
namespace {

constexpr std::string_view kStoreTarget = "platform::crash::store";

base::Error step_error(std::string_view step, const std::filesystem::path& path, int code) {
    return base::Error(std::string(step) + " " + path.string(), base::system_error(code));
}

// A report id names a file inside the folder and nothing else.
bool is_plain_file_name(std::string_view id) {
    // The zero byte matters because the paths go to the system as C strings: an id of "a", a zero
    // byte and "b" would open just "a", without its extension.
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// Reports hold what the program was doing: only this user may read them.
base::Result<void> write_and_flush(const std::filesystem::path& path, std::string_view bytes) {
    // O_TRUNC lets a save reuse the temporary file that an earlier failed save left under the same
    // id. The mode takes effect when the file is created, and the later rename keeps it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(step_error("creating", path, errno));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Closing may overwrite errno, so the code of the failed write is copied first.
            const int code = errno;
            ::close(fd);
            return std::unexpected(step_error("writing", path, code));
        }
        // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers
        // the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Flushing has to come before the caller's rename. Otherwise a power cut could leave the final
    // name pointing at missing or partial content.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return std::unexpected(step_error("flushing", path, code));
    }
    if (::close(fd) != 0) return std::unexpected(step_error("closing", path, errno));
    return {};
}

// Only "x.json" counts: not "x.JSON", not ".json", not the "tmp" leftovers.
bool is_report_file_name(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "json") == 0;
}

// Carries the modification time along for sorting; it is dropped once the order is settled.
struct Listed {
    std::filesystem::file_time_type modified;
    std::filesystem::path path;
    CrashReport report;
};

}  // namespace

base::Result<std::filesystem::path> save_crash_report(const std::filesystem::path& folder,
                                                      const CrashReport& report) {
    if (!is_plain_file_name(report.id)) {
        return std::unexpected(base::Error("the crash report id `" + report.id + "` is not a file name"));
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(step_error("creating", folder, ec.value()));

    // The extension is appended, not substituted, so an id "a.b" becomes "a.b.json". Both names
    // lie in one folder because a rename cannot cross file systems.
    const std::filesystem::path final_path = folder / (report.id + ".json");
    const std::filesystem::path temp_path = folder / (report.id + ".tmp");
    if (auto written = write_and_flush(temp_path, report.to_json()); !written) {
        return std::unexpected(written.error());
    }
    if (::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        return std::unexpected(step_error("renaming", temp_path, errno));
    }
    // The rename lives in the folder: flush it too, best effort.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The report is already in place here, so a folder that cannot be opened does not turn the
    // save into an error.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return final_path;
}

void delete_crash_report(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0) return;
    const int code = errno;
    if (code == ENOENT) return;
    log::warn(kStoreTarget, "could not delete a crash report",
              {{"path", path}, {"error", base::system_error_text(code)}});
}

std::vector<StoredReport> list_crash_reports(const std::filesystem::path& folder) {
    return list_crash_reports(folder, std::chrono::system_clock::now());
}

std::vector<StoredReport> list_crash_reports(const std::filesystem::path& folder,
                                             std::chrono::system_clock::time_point now) {
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return {};

    std::vector<Listed> kept;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        if (ec) break;
        const std::filesystem::path path = entries->path();
        if (!is_report_file_name(path.filename().string())) continue;

        std::error_code time_ec;
        const auto modified = std::filesystem::last_write_time(path, time_ec);
        const auto age = time_ec ? std::chrono::system_clock::duration::zero()
                                 : std::max(now - std::chrono::file_clock::to_sys(modified),
                                            std::chrono::system_clock::duration::zero());
        // The limit is inclusive: a file exactly 2'592'000 seconds (30 days) old stays. One dated
        // after `now` has age zero and counts as fresh, while one whose time cannot be read is not
        // fresh and gets deleted.
        const bool fresh = !time_ec && age <= kMaxReportAge;

        std::optional<CrashReport> report;
        if (auto text = base::read_file(path)) {
            if (auto read = CrashReport::from_json(*text)) report = std::move(*read);
        }
        if (fresh && report) {
            kept.push_back(Listed{modified, path, std::move(*report)});
        } else {
            delete_crash_report(path);
        }
    }

    // Files with equal times stay in the order the folder gave them.
    std::ranges::stable_sort(kept, std::ranges::greater{}, &Listed::modified);
    std::vector<StoredReport> out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // With seven good reports, indexes 0 to 4 are returned and the files at 5 and 6 are
        // deleted.
        if (i < kMaxKeptReports) {
            out.push_back(StoredReport{std::move(kept[i].path), std::move(kept[i].report)});
        } else {
            delete_crash_report(kept[i].path);
        }
    }
    return out;
}

}  // namespace platform::crash
