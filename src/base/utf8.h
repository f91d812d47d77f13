#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Outside text (argv, environment, paths, peers) made valid UTF-8: every
// ill-formed sequence becomes U+FFFD, so JSON writers and the log never choke.
std::string to_valid_utf8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// One character of a UTF-8 text and the bytes it spans.
struct CodePoint {
    char32_t value = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const CodePoint&) const = default;
};

// The character starting at byte `at`: a well-formed sequence, or U+FFFD
// spanning the one byte that starts none.
CodePoint decode_utf8_at(std::string_view text, std::size_t at);
// Every character of `text`, each byte that starts no well-formed sequence as a U+FFFD of its own.
std::vector<CodePoint> decode_utf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t value);

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
// UTF-8 as UTF-16 code units; each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace base
