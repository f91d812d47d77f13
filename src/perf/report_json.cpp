/*
 * Turns a finished benchmark report into indented JSON text. report_json drives one JsonWriter
 * from begin to end, and each write_ function adds to it in turn, so the order of the calls is the
 * order of the keys in the output. The writer tracks just the depth and whether a member came
 * before; it checks neither duplicate keys nor nesting, so a begin_object must meet its end_object
 * on every path. Floating-point values pass through json_number, which also supplies the null for
 * an absent one.
 */
#include "perf/report_json.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/json_string.h"

namespace perf {
namespace {

// Writes one object member after another, with the commas, indents and closing braces between them.
class JsonWriter {
public:
    void begin() { open(); }
    void end() { close(); }

    void string(std::string_view key, std::string_view value) {
        member(key);
        base::append_json_string(out_, value);
    }
    void integer(std::string_view key, std::uint64_t value) {
        member(key);
        // The largest 64-bit value, 18446744073709551615, has 20 digits, so 24 characters suffice
        // and ec needs no check.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, end);
    }
    void integer(std::string_view key, std::optional<std::uint64_t> value) {
        if (value) {
            // The dereferenced value is a plain integer and picks the overload above, so this does
            // not call itself.
            integer(key, *value);
        } else {
            null(key);
        }
    }
    void number(std::string_view key, double value) {
        member(key);
        out_ += json_number(value);
    }
    // An absent value becomes NaN, which json_number writes as null, so absent and non-finite
    // values look the same to the reader.
    void number(std::string_view key, std::optional<double> value) { number(key, value.value_or(NAN)); }
    void boolean(std::string_view key, bool value) {
        member(key);
        out_ += value ? "true" : "false";
    }
    void null(std::string_view key) {
        member(key);
        out_ += "null";
    }
    // An object member; its own members follow until end_object.
    void begin_object(std::string_view key) {
        // The key has to come first: member reads first_ for the comma in the outer object, and
        // open then resets it for the inner one.
        member(key);
        open();
    }
    void end_object() { close(); }

    // Callable on an rvalue only, because it moves the text out and leaves the writer spent.
    [[nodiscard]] std::string take() && { return std::move(out_); }

private:
    void member(std::string_view key) {
        if (!first_) out_.push_back(',');
        first_ = false;
        out_.push_back('\n');
        out_.append(2 * depth_, ' ');
        base::append_json_string(out_, key);
        out_ += ": ";
    }
    void open() {
        out_.push_back('{');
        ++depth_;
        first_ = true;
    }
    void close() {
        // The depth drops before the indent is written, so the brace lines up with the line that
        // opened the object.
        --depth_;
        // If first_ is still set, no member was written and the braces stay together as {}.
        if (!first_) {
            out_.push_back('\n');
            out_.append(2 * depth_, ' ');
        }
        out_.push_back('}');
        // The closed object is itself a member of the outer one, so the next member there needs a
        // comma. That is why one flag serves all levels.
        first_ = false;
    }

    std::string out_;
    std::size_t depth_ = 0;
    bool first_ = true;
};

void write_memory(JsonWriter& json, std::string_view key, const MemorySample& sample) {
    json.begin_object(key);
    json.integer("private_bytes", sample.private_bytes);
    json.integer("resident_bytes", sample.resident_bytes);
    json.integer("commit_bytes", sample.commit_bytes);
    json.end_object();
}

void write_stats(JsonWriter& json, std::string_view key, const Stats& stats) {
    json.begin_object(key);
    json.integer("count", std::uint64_t{stats.count});
    json.number("mean", stats.mean);
    json.number("p50", stats.p50);
    json.number("p95", stats.p95);
    json.number("p99", stats.p99);
    json.number("max", stats.max);
    json.end_object();
}

void write_environment(JsonWriter& json, const BenchEnvironment& env) {
    json.begin_object("environment");
    json.string("os", env.os);
    json.string("arch", env.arch);
    if (env.cpu) {
        json.string("cpu", *env.cpu);
    } else {
        json.null("cpu");
    }
    json.integer("logical_cpus", std::uint64_t{env.logical_cpus});
    json.integer("memory_bytes", env.memory_bytes);
    json.number("display_refresh_hz", env.display_refresh_hz);
    json.string("private_memory_counter", env.private_memory_counter);
    json.end_object();
}

void write_startup(JsonWriter& json, const std::optional<StartupMetrics>& startup) {
    // An absent section still writes its key, with null, so the top-level keys are the same
    // whichever scenario ran.
    if (!startup) return json.null("startup");
    json.begin_object("startup");
    json.number("first_frame_ms", startup->first_frame_ms);
    json.number("first_frame_since_main_ms", startup->first_frame_since_main_ms);
    write_memory(json, "memory", startup->memory);
    json.end_object();
}

void write_idle(JsonWriter& json, const std::optional<IdleMetrics>& idle) {
    if (!idle) return json.null("idle");
    json.begin_object("idle");
    json.number("seconds", idle->seconds);
    write_memory(json, "memory", idle->memory);
    json.integer("peak_private_bytes", idle->peak_private_bytes);
    json.number("cpu_percent", idle->cpu_percent);
    json.integer("frames_presented", idle->frames_presented);
    json.end_object();
}

void write_scroll(JsonWriter& json, const std::optional<ScrollMetrics>& scroll) {
    if (!scroll) return json.null("scroll");
    json.begin_object("scroll");
    json.number("seconds", scroll->seconds);
    json.integer("messages", scroll->messages);
    json.number("speed_px_per_s", scroll->speed_px_per_s);
    json.number("distance_px", scroll->distance_px);
    json.integer("rows_scrolled", scroll->rows_scrolled);
    json.integer("frames_presented", scroll->frames_presented);
    json.integer("frames_drawn", scroll->frames_drawn);
    json.number("fps", scroll->fps);
    json.number("refresh_hz", scroll->refresh_hz);
    write_stats(json, "present_interval_ms", scroll->present_interval_ms);
    write_stats(json, "draw_ms", scroll->draw_ms);
    write_stats(json, "layout_ms", scroll->layout_ms);
    write_stats(json, "prepaint_ms", scroll->prepaint_ms);
    write_stats(json, "paint_ms", scroll->paint_ms);
    json.integer("long_frames", scroll->long_frames);
    write_memory(json, "memory_before", scroll->memory_before);
    write_memory(json, "memory_after", scroll->memory_after);
    json.number("cpu_percent", scroll->cpu_percent);
    json.end_object();
}

}  // namespace

// Formats in scientific form first to learn the decimal exponent, then either reuses those digits
// with a shorter exponent or formats again in fixed form. For 0.00001 the exponent is -5 and the
// result is "0.00001"; for 0.000001 it is -6 and the result is "1e-6".
std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    char scientific[32];
    const auto sci_end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const std::string_view sci(scientific, static_cast<std::size_t>(sci_end - scientific));
    const auto e = sci.find('e');
    auto digits = sci.substr(e + 1);
    // from_chars accepts a minus but no plus, so with "+17" left as it is the exponent would stay
    // 0.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    int exponent = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (value != 0.0 && (exponent < -5 || exponent >= 16)) {
        // "2.5e+17" → "2.5e17", "1e-06" → "1e-6".
        std::string text(sci.substr(0, e));
        text += 'e';
        text += std::to_string(exponent);
        return text;
    }
    // Exponents that get here lie between -5 and 15, so the fixed text stays far below 400
    // characters.
    char fixed[400];
    const auto fixed_end = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed).ptr;
    std::string text(fixed, fixed_end);
    // The fixed form of 60 is "60" and becomes "60.0". The exponent form has already returned and
    // never gets this suffix.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string report_json(const BenchReport& report) {
    JsonWriter json;
    json.begin();
    json.integer("version", std::uint64_t{report.version});
    json.string("scenario", scenario_text(report.scenario));
    json.string("app_version", report.app_version);
    json.string("vorl", report.framework);
    json.string("build", report.build);
    write_environment(json, report.environment);
    json.boolean("window_left_front", report.window_left_front);
    write_startup(json, report.startup);
    write_idle(json, report.idle);
    write_scroll(json, report.scroll);
    json.end();
    return std::move(json).take();
}

}  // namespace perf
