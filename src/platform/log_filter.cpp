/*
 * Parses a comma-separated list of log directives and decides by it which events pass. A directive
 * is a bare level, a bare target or target=level; `parse` sorts the targets longest first, so that
 * `allows` can stop at the first one covering the event. A target that none covers is judged by
 * the bare level, if one was given.
 */
#include "platform/log_filter.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace platform::log {
namespace {

// One above Error, so as a threshold no level reaches it.
constexpr int kOff = static_cast<int>(Level::Error) + 1;

std::string_view trim(std::string_view text) {
    return base::trim_ascii(text, base::kSpaceTabAndLineEnds);
}

// The index is the threshold, so the names must keep the order of `Level`: "WARN" gives 3, the
// value of Level::Warn.
std::optional<int> threshold_of(std::string_view word) {
    static constexpr std::array<std::string_view, 6> kNames{"trace", "debug", "info", "warn", "error", "off"};
    const std::string lower = base::to_ascii_lower(word);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (lower == kNames[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

bool is_target(std::string_view word) {
    if (word.empty()) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':' || c == '-' || c == '.';
    });
}

// `target` itself or a module below it; "tavix::shell" does not cover "tavix::shellx".
bool covers(std::string_view directive_target, std::string_view target) {
    if (!target.starts_with(directive_target)) return false;
    const std::string_view rest = target.substr(directive_target.size());
    return rest.empty() || rest.starts_with("::");
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view directives) {
    Filter filter;
    std::vector<Directive> in_order;
    while (true) {
        const std::size_t comma = directives.find(',');
        const std::string_view piece = trim(directives.substr(0, comma));
        if (!piece.empty()) {
            const std::size_t equals = piece.find('=');
            if (equals == std::string_view::npos) {
                // Level words are tried first, so a bare "info" is never a target. If several are
                // given, the last wins.
                if (const auto level = threshold_of(piece)) {
                    filter.fallback_ = *level;
                } else if (is_target(piece)) {
                    // A bare target gets threshold 0, Trace, and so lets all its events through.
                    in_order.push_back({std::string(piece), 0});
                } else {
                    return std::nullopt;
                }
            } else {
                // The parts are not trimmed around the equals sign: "a =info" fails, since a space
                // is not allowed in a target.
                const std::string_view target = piece.substr(0, equals);
                const auto level = threshold_of(piece.substr(equals + 1));
                if (!is_target(target) || !level) return std::nullopt;
                in_order.push_back({std::string(target), *level});
            }
        }
        if (comma == std::string_view::npos) break;
        directives.remove_prefix(comma + 1);
    }
    // Reversed before a stable sort, so of two directives for one target the later comes first:
    // "a=info,a=debug" lets Debug through.
    std::reverse(in_order.begin(), in_order.end());
    std::stable_sort(in_order.begin(), in_order.end(), [](const Directive& a, const Directive& b) {
        return a.target.size() > b.target.size();
    });
    filter.by_target_ = std::move(in_order);
    return filter;
}

Filter Filter::from_variable(const std::optional<std::string>& value) {
    if (value && !trim(*value).empty()) {
        // One bad piece rejects the whole value, and "info" applies instead.
        if (auto filter = parse(*value)) return *filter;
    }
    return *parse("info");
}

bool Filter::allows(Level level, std::string_view target) const {
    const int severity = static_cast<int>(level);
    for (const Directive& directive : by_target_) {
        // The most specific target decides alone, even when a shorter one or the bare level would
        // allow more.
        if (covers(directive.target, target)) return severity >= directive.threshold;
    }
    return fallback_ && severity >= *fallback_ && *fallback_ != kOff;
}

}  // namespace platform::log
