#include <gtest/gtest.h>

#include <QString>

#include "ui_kit/initials.h"

namespace ui_kit::initials {
namespace {

TEST(InitialsTest, LettersOfNames) {
    const struct {
        const char* name;
        const char* letters;
    } cases[] = {
        {"maria clara", "MC"},
        {"maria clara souza", "MC"},
        {"maria", "MA"},
        {" m ", "M"},
        {"m", "M"},
        {"", ""},
        {"   ", ""},
        {"\t\n\v\f\r", ""},
        {"élio", "ÉL"},
        {"a ßb", "ASS"},
        {"ßa", "SSA"},
        // Every Unicode white space splits words, not only ASCII.
        {"ana\u00a0bia", "AB"},
        {"ana\u2003bia", "AB"},
        {"ana\u3000bia", "AB"},
        {"  joão\t\tpedro  ", "JP"},
        // Characters are code points: an emoji outside the first plane stays whole.
        {"🦊", "🦊"},
        {"🦊 raposa", "🦊R"},
        {"🦊🐺", "🦊🐺"},
        {"<b>x</b>", "<B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(letters(QString::fromUtf8(c.name)).toStdString(), c.letters) << c.name;
    }
}

TEST(InitialsTest, AvatarPairHashesTheWholeName) {
    EXPECT_EQ(avatar_pair(u""), 0u);
    EXPECT_EQ(avatar_pair(u"A"), 1u);  // 65 mod 4
    // ("a" × 31 + " ") mod 9973 = 3039, and the space counts.
    EXPECT_EQ(avatar_pair(u"a "), 3039u % 4);
    EXPECT_EQ(avatar_pair(u"a"), 97u % 4);
    // "abc": (3105 × 31 + 99) mod 9973 = 6597, pair 1; without the modulus it would be 96354, pair 2.
    EXPECT_EQ(avatar_pair(u"abc"), 1u);
    // A code point beyond the first plane counts once, not as two UTF-16 halves: 129418 mod 4.
    EXPECT_EQ(avatar_pair(QString::fromUtf8("🦊")), 129418u % 9973 % 4);
    EXPECT_NE(avatar_pair(u"Ana"), avatar_pair(u"ana"));
    EXPECT_EQ(avatar_pair(u"maria"), avatar_pair(u"maria"));
}

}  // namespace
}  // namespace ui_kit::initials
