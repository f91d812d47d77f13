/*
 * Classifies characters and upper-cases text through ICU, whose string functions work on UTF-16,
 * so text is converted from UTF-8 on the way in and back on the way out.
 */
#include "base/unicode.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "base/utf8.h"

namespace base {

bool is_alphanumeric(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    return u_isUAlphabetic(code) || (U_GET_GC_MASK(code) & U_GC_N_MASK) != 0;
}

std::string to_upper(std::string_view text) {
    const std::u16string units = utf8_to_utf16(text);
    if (units.empty()) return {};
    // Upper-casing can lengthen the text; the first call measures, the second fills.
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        u_strToUpper(nullptr, 0, units.data(), static_cast<std::int32_t>(units.size()), "", &status);
    // Measuring without a buffer is expected to report an overflow, so only other failures count;
    // those give the text back in its own case.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return utf16_to_utf8(units);
    std::u16string upper(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strToUpper(upper.data(), length, units.data(), static_cast<std::int32_t>(units.size()), "", &status);
    if (U_FAILURE(status)) return utf16_to_utf8(units);
    return utf16_to_utf8(upper);
}

}  // namespace base
