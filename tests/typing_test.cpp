// The process tests' one way of typing, against the keymap of a private X server: a character that no key
// holds is refused by name before anything is typed (xdotool would bind it to a spare key for one press,
// which a busy program reads too late), and what the keymap holds, even a key bound beforehand, is typed.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "x_display.h"

namespace process_tests {
namespace {

using ::testing::HasSubstr;

// Binds `keysym` alone to a key of `display`'s keymap that holds nothing, as a keymap set up before a
// program starts would; false when there is none or the server refused.
bool bind_to_a_free_key(const std::string& display, xcb_keysym_t keysym) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    bool bound = false;
    if (mapping != nullptr) {
        const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(mapping);
        const int per_key = mapping->keysyms_per_keycode;
        for (int key = count - 1; key >= 0 && !bound; --key) {
            const xcb_keysym_t* syms = all + key * per_key;
            if (std::any_of(syms, syms + per_key, [](xcb_keysym_t s) { return s != 0; })) continue;
            std::vector<xcb_keysym_t> new_syms(static_cast<std::size_t>(per_key), 0);
            new_syms[0] = keysym;
            const auto cookie = xcb_change_keyboard_mapping_checked(
                connection, 1, static_cast<xcb_keycode_t>(setup->min_keycode + key),
                static_cast<std::uint8_t>(per_key), new_syms.data());
            xcb_generic_error_t* error = xcb_request_check(connection, cookie);
            bound = error == nullptr;
            std::free(error);
        }
    }
    std::free(mapping);
    xcb_disconnect(connection);
    return bound;
}

// type_text's answer to `text` on `display`, and the failures it reported.
struct Typed {
    bool typed = false;
    std::vector<std::string> failures;
};
Typed type_on(const std::string& display, const QString& text) {
    ::testing::TestPartResultArray results;
    Typed answer;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        answer.typed = type_text(display, text);
    }
    for (int i = 0; i < results.size(); ++i)
        answer.failures.emplace_back(results.GetTestPartResult(i).message());
    return answer;
}

TEST(TypingTest, ACharacterNoKeyOfTheKeymapHoldsIsRefusedByName) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const Typed typed = type_on(display.name(), "início");
    EXPECT_FALSE(typed.typed);
    ASSERT_EQ(typed.failures.size(), 1U) << "a refusal is a failure of the test that typed";
    EXPECT_THAT(typed.failures.front(), HasSubstr("\"início\" was not typed: 'í' (U+00ED) is on no key"));
}

TEST(TypingTest, WhatTheKeymapHoldsIsTypedAKeyBoundBeforehandToo) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    QString ascii;
    for (char c = ' '; c <= '~'; ++c) ascii += QChar(c);
    const Typed plain = type_on(display.name(), ascii);
    EXPECT_TRUE(plain.typed);
    EXPECT_THAT(plain.failures, ::testing::IsEmpty()) << "every printable ASCII character is on a key";
    ASSERT_TRUE(bind_to_a_free_key(display.name(), keysym_of(U'í')));
    const Typed accented = type_on(display.name(), "início");
    EXPECT_TRUE(accented.typed);
    EXPECT_THAT(accented.failures, ::testing::IsEmpty());
}

}  // namespace
}  // namespace process_tests
