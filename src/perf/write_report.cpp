/*
 * Saves a report in two stages, the folders first and then the file, wrapping a system error from
 * either in a text that names the path concerned. The JSON is rendered in full before the file is
 * opened.
 */
#include "perf/write_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/atomic_file.h"
#include "perf/report_json.h"

namespace perf {
namespace {

base::Result<void> write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(base::system_error(errno));
    if (!base::write_all(fd, bytes)) {
        // close may overwrite errno, so the write's code is kept first.
        const int error = errno;
        ::close(fd);
        return std::unexpected(base::system_error(error));
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return std::unexpected(base::system_error(errno));
    return {};
}

}  // namespace

base::Result<void> write_report(const std::filesystem::path& path, const BenchReport& report) {
    const auto parent = path.parent_path();
    // A bare file name has an empty parent, which leaves no folder to create.
    if (!parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return std::unexpected(
                base::Error("creating " + parent.string(), base::system_error(error.value())));
    }
    const auto json = report_json(report);
    if (auto written = write_whole_file(path, json); !written) {
        return std::unexpected(written.error().context("writing " + path.string()));
    }
    return {};
}

}  // namespace perf
