#pragma once

#include <string>
#include <string_view>

// How a value filled into a text keeps its own writing direction without turning the text around it.
namespace core_i18n {

// `value` as a filled text holds it (UTF-8). A value that holds, outside isolates of its own, a letter
// written right to left, an Arabic digit or a direction control comes wrapped in first-strong isolates
// (U+2068 ... U+2069): it reads in its own direction, as one neutral piece of the text, and the text's
// first strong letter (its own language's) sets the paragraph's direction. A value of left-to-right letters,
// digits and neutral signs (emoji) cannot turn a left-to-right text and comes as it is, so a text filled
// with one is unchanged; a value already isolated is not wrapped again. Isolates the value leaves open are
// closed and closers it has no opener for are dropped, so that the value ends where its wrapper does.
std::string isolated(std::string_view value);

// `text` without isolate controls (U+2066 to U+2069): for the places that read a text rather than draw it
// (a search, a screen reader's name).
std::string without_isolates(std::string_view text);

}  // namespace core_i18n
