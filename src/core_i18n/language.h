#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace core_i18n {

// The interface language. Brazilian Portuguese is the default and the catalog every lookup falls back to.
class Language {
public:
    enum Value : std::uint8_t { PtBr = 0, EnUs = 1 };

    constexpr Language(Value value = PtBr) : value_(value) {}  // NOLINT: a Value is a Language

    // The language a locale text names by its language code alone ("pt_PT", "en-GB", "pt.UTF-8"); the
    // region is ignored, so every Portuguese locale gives PtBr and every English one EnUs.
    static std::optional<Language> from_tag(std::string_view locale);

    // "pt-BR" or "en-US".
    [[nodiscard]] std::string_view tag() const;
    [[nodiscard]] constexpr Value value() const { return value_; }

    friend constexpr bool operator==(Language, Language) = default;

private:
    Value value_;
};

}  // namespace core_i18n

template <>
struct std::hash<core_i18n::Language> {
    std::size_t operator()(core_i18n::Language language) const noexcept { return language.value(); }
};
