/*
 * Turns the argument list into a LaunchOptions by means of two tables, one of flags and one of
 * options whose setter reads the following argument. An argument is looked up among the flags,
 * then among the value options, and is last tried as a link; the first that fits none of these, or
 * whose value is refused, ends the parse. The output path is settled after the loop, because it
 * depends on whether a benchmark was asked for.
 */
#include "platform/launch_options.h"

#include <functional>
#include <string_view>

#include "platform/number_reader.h"

namespace platform {
namespace {

using Setter = std::function<base::Result<void>(LaunchOptions&, const std::string& value)>;

// The setter gets the raw text and writes the field itself, so options with different types and
// readers fit in one table.
struct ValueOption {
    std::string_view name;
    Setter set;
};

struct Flag {
    std::string_view name;
    bool LaunchOptions::* field;
};

constexpr Flag kFlags[] = {
    {"--minimized", &LaunchOptions::minimized},
    {"--simulate-crash", &LaunchOptions::simulate_crash},
    {"--simulate-native-crash", &LaunchOptions::simulate_native_crash},
    {"--test-notification", &LaunchOptions::test_notification},
    {"--register-url-scheme", &LaunchOptions::register_url_scheme},
};

// Stores a read value, or passes on the reader's failure as the option's own
// message (with the reader's text as its cause when `message` is given).
template <typename T, typename Field>
base::Result<void> store(base::Result<T> read, Field& field, std::string_view message = {}) {
    if (!read) {
        if (message.empty()) return std::unexpected(read.error());
        return std::unexpected(base::Error(std::string(message), read.error()));
    }
    // Reached only after a good read, so a refused value leaves the field as it was. An option
    // given twice keeps its last value.
    field = std::move(*read);
    return {};
}

// Splits at the first "x": "1280x720" gives 1280 and 720, while "0x720" is refused because both
// sides must be above 0.
base::Result<WindowSize> read_window_size(const std::string& value) {
    const base::Error bad("--window-size expects <width>x<height>, got `" + value + "`");
    const std::size_t x = value.find('x');
    if (x == std::string::npos) return std::unexpected(bad);
    const auto width = read_decimal_f32(std::string_view(value).substr(0, x));
    const auto height = read_decimal_f32(std::string_view(value).substr(x + 1));
    // "> 0" also refuses NaN; an infinity passes.
    if (!width || !height || !(*width > 0) || !(*height > 0)) return std::unexpected(bad);
    return WindowSize{*width, *height};
}

base::Result<perf::Scenario> read_scenario(const std::string& value) {
    const auto scenario = perf::scenario_from_text(value);
    if (!scenario) return std::unexpected(base::Error("unknown benchmark scenario `" + value + "`"));
    return *scenario;
}

// Cannot fail; the Result only lets store() take it like the other readers. An empty value still
// sets the option, to an empty path.
base::Result<std::filesystem::path> read_path(const std::string& value) {
    return value;
}

const std::vector<ValueOption>& value_options() {
    using O = LaunchOptions;
    using V = const std::string&;
    // Built once, on the first call.
    static const std::vector<ValueOption> options{
        {"--home", [](O& o, V v) { return store(read_path(v), o.home); }},
        {"--out", [](O& o, V v) { return store(read_path(v), o.out); }},
        {"--screenshots", [](O& o, V v) { return store(read_path(v), o.screenshots); }},
        {"--bench", [](O& o, V v) { return store(read_scenario(v), o.bench); }},
        {"--items",
         [](O& o, V v) { return store(read_whole_number(v), o.items, "--items expects a whole number"); }},
        {"--speed",
         [](O& o, V v) { return store(read_decimal(v), o.speed, "--speed expects pixels per second"); }},
        {"--seconds",
         [](O& o, V v) { return store(read_decimal(v), o.seconds, "--seconds expects a number"); }},
        {"--window-size", [](O& o, V v) { return store(read_window_size(v), o.window_size); }},
    };
    return options;
}

bool is_link(std::string_view arg) {
    return !arg.empty() && arg.front() != '-' && arg.contains("://");
}

}  // namespace

base::Result<LaunchOptions> parse_launch_options(const std::vector<std::string>& args) {
    LaunchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool matched = false;
        for (const Flag& flag : kFlags) {
            if (arg == flag.name) {
                options.*flag.field = true;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        for (const ValueOption& option : value_options()) {
            if (arg != option.name) continue;
            // A value option takes the next argument whatever it looks like.
            if (i + 1 == args.size()) {
                return std::unexpected(base::Error(std::string(option.name) + " needs a value"));
            }
            // Stepping `i` here keeps the loop from reading the value as an argument of its own:
            // after "--home --minimized" the home is "--minimized" and the flag stays off.
            const auto set = option.set(options, args[++i]);
            if (!set) return std::unexpected(set.error());
            matched = true;
            break;
        }
        if (matched) continue;
        if (!is_link(arg)) return std::unexpected(base::Error("unknown option `" + arg + "`"));
        options.links.push_back(arg);
    }
    // Waits for the end of the loop since --out may come before --bench. Without a benchmark a
    // given --out is dropped.
    if (!options.bench) {
        options.out.reset();
    } else if (!options.out) {
        options.out = "bench-" + std::string(perf::scenario_text(*options.bench)) + ".json";
    }
    return options;
}

}  // namespace platform
