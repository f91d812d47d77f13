/*
 * Writes counts, decimals, memory sizes and percentages with the separators of the chosen
 * language. The size and percentage forms go through `format_decimal` and show a dash when there
 * is no value.
 */
#include "core_i18n/number_format.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/fatal.h"

namespace core_i18n {
namespace {

constexpr std::string_view kNoValue = "—";

}  // namespace

std::string format_count(Language language, std::uint64_t count) {
    const std::string digits = std::to_string(count);
    const char separator = language == Language::PtBr ? '.' : ',';
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t position_from_end = digits.size() - i;
        // For 1234567 the test holds at i = 1 and i = 4, giving "1.234.567" in Portuguese; `i > 0`
        // prevents a leading separator in 123456.
        if (i > 0 && position_from_end % 3 == 0) out.push_back(separator);
        out.push_back(digits[i]);
    }
    return out;
}

std::string format_decimal(Language language, double value, std::uint32_t decimals) {
    if (decimals > kMaxDecimals) base::fatal("Formatting argument out of range");
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Sign, up to 309 integer digits, the point and the decimals.
    std::vector<char> buffer(decimals + 320);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, static_cast<int>(decimals));
    // std::to_chars writes no terminating zero, so the end comes from `result.ptr`.
    std::string out(buffer.data(), result.ptr);
    if (language == Language::PtBr) {
        for (char& c : out) {
            // Fixed notation has no grouping, so the only point is the decimal one.
            if (c == '.') c = ',';
        }
    }
    return out;
}

std::string format_megabytes(Language language, std::optional<std::uint64_t> bytes) {
    if (!bytes) return std::string(kNoValue);
    // 1572864 bytes divided by 1048576 is 1.5, shown as "1,5 MB" in Portuguese.
    return format_decimal(language, static_cast<double>(*bytes) / 1048576.0, 1) + " MB";
}

std::string format_cpu_percent(Language language, std::optional<double> percent) {
    if (!percent) return std::string(kNoValue);
    return format_decimal(language, *percent, 1) + "%";
}

}  // namespace core_i18n
