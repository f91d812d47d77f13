/*
 * Builds the small HTML page as one string, with the product name and the translated sentence both
 * escaped before they go between the tags.
 */
#include "feature_account/sign_in_page.h"

#include "ui_kit/i18n/translations.h"

namespace feature_account {
namespace {

constexpr std::string_view kProduct = "Tavix";

}  // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again:
    // a<b becomes a&lt;b, not a&amp;lt;b.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string sign_in_page() {
    const std::string title = escape_html(kProduct);
    // The name is put into the sentence first and the whole is escaped after, so special
    // characters in the translation are covered too.
    const std::string body = escape_html(
        ui_kit::i18n::t_args("auth.page.body", {{"app", QString::fromUtf8(kProduct.data(), kProduct.size())}})
            .toStdString());
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body style=\"font-family:system-ui,sans-serif;text-align:center;padding:4rem "
           "1rem\">"
           "<h1 style=\"font-size:1.25rem\">" +
           title + "</h1><p>" + body + "</p></body></html>";
}

}  // namespace feature_account
