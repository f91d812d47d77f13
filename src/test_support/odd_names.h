#pragma once

namespace test_support {

// Names that a list must cut and still show what follows them: one word of 70 letters, a long one
// written right to left, and one of emoji. UTF-8. The tests and the loopback world's odd names share them.
struct OddName {
    const char* kind;
    const char* text;
};
inline constexpr OddName kOddNames[] = {
    {"70 letters", "Wolfgangamadeusbartholomeuvonhohenzollernsigmaringenmaximilianoaugusto"},
    {"right to left", "عبدالرحمنبنعبدالعزيزالقرشيالهاشمي"},
    {"emoji", "Zé🎸🌈✨🦄🔥🎉🥁🎤🎧🎹🎺🎻🎷🎼🎶💫🌟🍀🌻🌸"},
};

// Short names a sentence puts among its own words, whole in sight: a server in Hebrew, a person in Arabic
// (first name "عبد") and a person of emoji. Filled into a sentence, each keeps its own order and leaves the
// sentence its own.
struct NamesInASentence {
    const char* server = "מועדון הספר";
    const char* person = "عبد الله";
    const char* person_first = "عبد";
    const char* emoji = "🎮🔥👾";
};
inline constexpr NamesInASentence kNamesInASentence;

}  // namespace test_support
