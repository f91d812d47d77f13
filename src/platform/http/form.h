#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform::http {

struct FormField {
    std::string_view name;
    std::string_view value;
};

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a blank becomes "+", every other
// byte "%XX" with upper-case hex.
std::string encode_form_component(std::string_view text);
// The fields as "name=value" pairs joined by "&", in the given order.
std::string encode_form(std::span<const FormField> fields);
// The reverse of one component: "+" becomes a blank and "%XX" its byte; a "%" without two hex digits
// stays as it is. The result is bytes, not yet checked as UTF-8.
std::string decode_form_component(std::string_view text);

}  // namespace platform::http
