/*
 * Maps locale texts to the two interface languages and a language back to its tag.
 */
#include "core_i18n/language.h"

#include "base/ascii.h"

namespace core_i18n {

std::optional<Language> Language::from_tag(std::string_view locale) {
    // Without a separator `end` is npos and the whole text is the code: "en" passes, "eng" fails
    // the length test.
    const auto end = locale.find_first_of("-_.@");
    const std::string_view code = locale.substr(0, end);
    if (code.size() != 2) return std::nullopt;
    const char first = base::ascii_lower(code[0]);
    const char second = base::ascii_lower(code[1]);
    if (first == 'p' && second == 't') return Language::PtBr;
    if (first == 'e' && second == 'n') return Language::EnUs;
    return std::nullopt;
}

std::string_view Language::tag() const {
    return value_ == EnUs ? "en-US" : "pt-BR";
}

}  // namespace core_i18n
