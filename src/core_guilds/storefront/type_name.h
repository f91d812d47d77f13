#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace core_guilds::storefront {

// A record type's name as a template argument. Records of one shape that stand at
// several places of the API are one template instantiated under each place's name,
// so they are distinct types whose error texts name the place.
template <std::size_t N>
struct TypeName {
    char chars[N]{};  // with the terminating NUL, as a string literal has it

    constexpr TypeName() = default;
    constexpr TypeName(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT: literals convert

    [[nodiscard]] constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t A, std::size_t B>
constexpr TypeName<A + B - 1> operator+(const TypeName<A>& head, const TypeName<B>& tail) {
    TypeName<A + B - 1> joined;
    std::copy_n(head.chars, A - 1, joined.chars);
    std::copy_n(tail.chars, B, joined.chars + A - 1);
    return joined;
}

// The name of a record nested under `Outer`: the outer name followed by the key's
// words ("Author", or "ItemsItem" for the elements of `items`).
template <TypeName Outer, TypeName Suffix>
inline constexpr auto kNested = Outer + Suffix;

}  // namespace core_guilds::storefront
