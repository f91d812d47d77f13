/*
 * Converts crash reports to JSON text and back. Writing builds an ordered nlohmann document, so
 * the order of assignments in report_json and frame_json is the order of keys in the file. Reading
 * goes through the base JSON reader instead: a field table names the keys, and the index of a
 * matched key selects the member to fill. Errors travel up unchanged, and a report is returned
 * only when all of it was read.
 */
#include <array>
#include <nlohmann/json.hpp>

#include "base/json_record.h"
#include "platform/crash/report.h"

namespace platform::crash {
namespace {

using Json = nlohmann::ordered_json;

// An absent value is written as an explicit null, so the key is still there.
Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json frame_json(const Frame& frame) {
    Json out = Json::object();
    out["module"] = optional_text(frame.module);
    out["offset"] = optional_text(frame.offset);
    out["symbol"] = optional_text(frame.symbol);
    out["file"] = optional_text(frame.file);
    return out;
}

Json report_json(const CrashReport& report) {
    Json out = Json::object();
    out["schema"] = report.schema;
    out["id"] = report.id;
    out["time"] = report.time;
    // Unlike location, an absent kind leaves its key out altogether.
    if (report.kind) out["kind"] = *report.kind;
    out["app"] = report.app;
    out["version"] = report.version;
    out["build"] = report.build;
    out["os"] = report.os;
    out["os_version"] = report.os_version;
    out["arch"] = report.arch;
    out["thread"] = report.thread;
    out["message"] = report.message;
    out["location"] = optional_text(report.location);
    Json frames = Json::array();
    for (const Frame& frame : report.frames) frames.push_back(frame_json(frame));
    out["frames"] = std::move(frames);
    return out;
}

std::string dump(const CrashReport& report, int indent) {
    try {
        // Non-ASCII text is written as it is, not escaped. The replace handler puts U+FFFD in
        // place of invalid UTF-8, which would otherwise make dump throw; this matters for reports
        // not built by CrashReport::make.
        return report_json(report).dump(indent, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

// `into` changes only after a successful read; on error it keeps its old value.
base::JsonResult<void> read_text(base::JsonReader& reader, std::string& into) {
    auto text = reader.read_string();
    if (!text) return std::unexpected(text.error());
    into = std::move(*text);
    return {};
}

base::JsonResult<void> read_optional_text(base::JsonReader& reader, std::optional<std::string>& into) {
    auto text = base::read_json_optional(reader, [](base::JsonReader& r) { return r.read_string(); });
    if (!text) return std::unexpected(text.error());
    into = std::move(*text);
    return {};
}

base::JsonResult<Frame> read_frame(base::JsonReader& reader) {
    using base::JsonPresence::Optional;
    static constexpr std::array<base::JsonField, 4> kFields{{
        {"module", Optional},
        {"offset", Optional},
        {"symbol", Optional},
        {"file", Optional},
    }};
    Frame frame;
    // Must list the members in the order of kFields, because the callback uses the field index for
    // both: index 2 is "symbol" in the table and &frame.symbol here.
    std::array<std::optional<std::string>*, 4> members{&frame.module, &frame.offset, &frame.symbol,
                                                       &frame.file};
    auto read = base::read_json_record(reader, "Frame", kFields, [&](std::size_t i, base::JsonReader& r) {
        return read_optional_text(r, *members[i]);
    });
    if (!read) return std::unexpected(read.error());
    return frame;
}

base::JsonResult<CrashReport> read_report(base::JsonReader& reader) {
    using base::JsonPresence::Optional;
    using base::JsonPresence::Required;
    // The positions in this table are the indexes used by `texts` and by the switch below. Adding
    // or moving a field means changing all three together.
    static constexpr std::array<base::JsonField, 14> kFields{{
        {"schema", Required},
        {"id", Required},
        {"time", Required},
        {"kind", Optional},
        {"app", Required},
        {"version", Required},
        {"build", Required},
        {"os", Required},
        {"os_version", Required},
        {"arch", Required},
        {"thread", Required},
        {"message", Required},
        {"location", Optional},
        {"frames", Required},
    }};
    CrashReport report;
    // The plain text members by field index; schema, kind, location and frames are read apart.
    std::array<std::string*, 14> texts{
        nullptr,       &report.id, &report.time,       nullptr,      &report.app,    &report.version,
        &report.build, &report.os, &report.os_version, &report.arch, &report.thread, &report.message,
        nullptr,       nullptr};
    // The cases spell out base::JsonResult<void> because the lambda declares no return type, so
    // all its returns must have the same one.
    auto read =
        base::read_json_record(reader, "CrashReport", kFields, [&](std::size_t i, base::JsonReader& r) {
            switch (i) {
                case 0: {
                    auto schema = r.read_u32();
                    if (!schema) return base::JsonResult<void>(std::unexpected(schema.error()));
                    // Any 32-bit number is taken over as it stands; it is not compared with the
                    // schema that CrashReport::make writes.
                    report.schema = *schema;
                    return base::JsonResult<void>();
                }
                case 3:
                    return read_optional_text(r, report.kind);
                case 12:
                    return read_optional_text(r, report.location);
                case 13:
                    return base::read_json_array(r, [&](base::JsonReader& element) {
                        auto frame = read_frame(element);
                        if (!frame) return base::JsonResult<void>(std::unexpected(frame.error()));
                        // Frames are appended as they are read, which keeps the innermost-first
                        // order. One unreadable frame fails the array and with it the whole
                        // report.
                        report.frames.push_back(std::move(*frame));
                        return base::JsonResult<void>();
                    });
                default:
                    // Reached for indexes 1, 2 and 4 to 11, exactly those with a non-null entry in
                    // `texts`. Index 5, for example, is "version" and fills report.version.
                    return read_text(r, *texts[i]);
            }
        });
    if (!read) return std::unexpected(read.error());
    return report;
}

}  // namespace

std::string CrashReport::to_json() const {
    return dump(*this, 2);
}

std::string CrashReport::to_compact_json() const {
    // A negative indent makes nlohmann write everything on one line, without spaces after commas
    // and colons.
    return dump(*this, -1);
}

base::JsonResult<CrashReport> CrashReport::from_json(std::string_view text) {
    return base::read_json_document(text, read_report);
}

}  // namespace platform::crash
