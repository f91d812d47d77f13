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

}  // namespace test_support
