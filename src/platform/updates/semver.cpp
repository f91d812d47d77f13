/*
 * Parses, prints and orders semantic versions. parse_semver cuts the text from the back, first the
 * build metadata, then the pre-release, which leaves the three numbers. Identifiers are stored as
 * text and judged numeric or not whenever they are compared, so numeric ones may be of any length,
 * while major, minor and patch must fit 64 bits.
 */
#include "platform/updates/semver.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace platform::updates {
namespace {

// True for empty text as well, so parse_number tests for that itself.
bool is_numeric(std::string_view identifier) {
    return std::ranges::all_of(identifier, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Numbers of any length, leading zeros ignored.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
    // A number of zeros alone becomes empty text, so "0" and "000" compare equal.
    const auto strip = [](std::string_view n) {
        const auto first = n.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : n.substr(first);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer number is the larger, and equal lengths order like text: 9
    // is below 10 by length, 10 below 11 by its digits. Nothing is converted, so nothing can
    // overflow.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

// "rc.2" ranks below "rc.10": the first pair is equal, and the second is compared as numbers,
// where plain text order would put 10 first.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const bool a_numeric = is_numeric(a[i]);
        const bool b_numeric = is_numeric(b[i]);
        std::strong_ordering order = std::strong_ordering::equal;
        if (a_numeric && b_numeric) {
            order = compare_numbers(a[i], b[i]);
        } else if (a_numeric != b_numeric) {
            order = a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        } else {
            order = a[i].compare(b[i]) <=> 0;
        }
        if (order != 0) return order;
    }
    return a.size() <=> b.size();
}

std::string joined(const std::vector<std::string>& identifiers) {
    std::string out;
    for (const auto& identifier : identifiers) {
        if (!out.empty()) out += '.';
        out += identifier;
    }
    return out;
}

base::Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
    if (text.empty() || !is_numeric(text))
        return std::unexpected(base::Error("the " + std::string(what) + " version is not a number"));
    if (text.size() > 1 && text[0] == '0')
        return std::unexpected(base::Error("the " + std::string(what) + " version has a leading zero"));
    std::uint64_t value = 0;
    // Only digits are left here, so the one failure possible is a value above
    // 18446744073709551615.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return std::unexpected(base::Error("the " + std::string(what) + " version is too large"));
    return value;
}

// Gives at least one identifier or an error: empty text, a trailing dot and two dots in a row each
// yield an empty identifier, which is refused.
base::Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre_release) {
    std::vector<std::string> identifiers;
    const std::string_view what = pre_release ? "pre-release" : "build metadata";
    while (true) {
        const auto dot = text.find('.');
        const std::string_view identifier = text.substr(0, dot);
        if (identifier.empty() || !std::ranges::all_of(identifier, is_identifier_char))
            return std::unexpected(base::Error("the " + std::string(what) + " has an invalid identifier"));
        // Build metadata may carry "001". "0a" passes in both lists, as it is not numeric.
        if (pre_release && identifier.size() > 1 && identifier[0] == '0' && is_numeric(identifier))
            return std::unexpected(base::Error("a numeric pre-release identifier has a leading zero"));
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos) return identifiers;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

// For a parsed version this gives back exactly the text that was parsed.
std::string SemVer::text() const {
    std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    if (!pre_release.empty()) out += '-' + joined(pre_release);
    if (!build.empty()) out += '+' + joined(build);
    return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
    if (const auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        order != 0)
        return order;
    // Decided before the lists are compared, because compare_identifiers would rank the empty one
    // lowest, while 0.3.0 has to rank above 0.3.0-rc.1.
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (const auto order = compare_identifiers(a.pre_release, b.pre_release); order != 0) return order;
    // Here the empty list does rank lowest: 0.2.0, then 0.2.0+1, then 0.2.0+2.
    return compare_identifiers(a.build, b.build);
}

base::Result<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    // The plus is looked for first, since build metadata may hold hyphens: in "1.0.0+a-b" the
    // hyphen starts no pre-release. A second plus lands in the build text and is refused there.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        auto build = parse_identifiers(text.substr(plus + 1), false);
        if (!build) return std::unexpected(build.error());
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    // The first hyphen cuts and later ones belong to the identifiers: "1.0.0-rc-1" has the
    // pre-release "rc-1".
    if (const auto minus = text.find('-'); minus != std::string_view::npos) {
        auto pre = parse_identifiers(text.substr(minus + 1), true);
        if (!pre) return std::unexpected(pre.error());
        version.pre_release = std::move(*pre);
        text = text.substr(0, minus);
    }
    const auto first_dot = text.find('.');
    const auto second_dot = first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos)
        return std::unexpected(base::Error("expected three numbers as major.minor.patch"));
    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    const std::string_view texts[] = {text.substr(0, first_dot),
                                      text.substr(first_dot + 1, second_dot - first_dot - 1),
                                      text.substr(second_dot + 1)};
    constexpr std::string_view kNames[] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        auto number = parse_number(texts[i], kNames[i]);
        if (!number) return std::unexpected(number.error());
        *parts[i] = *number;
    }
    return version;
}

}  // namespace platform::updates
