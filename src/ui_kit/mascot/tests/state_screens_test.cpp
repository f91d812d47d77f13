/*
 * Checks how the JSON text of the mascot's states becomes a table with one row of screen channels
 * per state. The embedded file must give exactly the expected rows without logging anything. Other
 * texts exercise the fallbacks: an unreadable text is dropped as a whole and each state takes the
 * default channels, while a readable text that lacks a state lends it the file's own neutral
 * channels. The log capture tells the two apart, with one warning for the text and one for each
 * missing state.
 */
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "ui_kit/mascot/state_screens.h"

namespace ui_kit::mascot {
namespace {

using screens::ScreenShape;

constexpr std::string_view kUnreadable = "the mascot's states are unreadable; every state shows neutral";
constexpr std::string_view kMissing = "the kit has no such state; it shows neutral";

Params with(const std::function<void(Params&)>& change) {
    Params params;
    change(params);
    return params;
}

TEST(StateScreensTest, EmbeddedFileGivesTheTwelveRows) {
    platform::log::Capture log;
    const StateScreens table = load_state_screens(embedded_states_file());
    const Params expected[] = {
        Params{},
        with([](Params& p) { p.tampa = 0.55F, p.tampa_baixo = 0.18F, p.pupila_y = 6, p.brilho = 0.75F; }),
        with([](Params& p) { p.tampa = 0.5F, p.tampa_baixo = 0.5F; }),
        with([](Params& p) { p.pupila_x = -6, p.pupila_y = -3, p.tampa = 0.08F, p.tampa_baixo = 0.12F; }),
        with([](Params& p) { p.tampa = 0.22F, p.pupila_y = 4; }),
        with([](Params& p) { p.pupila_y = -3.4F, p.tampa_baixo = 0.3F, p.tampa_curva = 0.42F; }),
        with([](Params& p) { p.tampa = 0.38F, p.pupila_x = -2.8F, p.pupila_y = 6.7F, p.chuvisco = 0.12F; }),
        with([](Params& p) { p.forma = ScreenShape::Tres, p.pupila_x = -3, p.pupila_y = 6; }),
        with([](Params& p) {
            p.tampa_baixo = 0.56F, p.tampa_curva = 0.42F, p.pupila_y = -1, p.pupila_tam = 1.12F;
        }),
        with([](Params& p) { p.forma = ScreenShape::Exclamacao, p.pupila_x = -3, p.pupila_y = 6; }),
        with([](Params& p) { p.forma = ScreenShape::Seta, p.fase = 0, p.pupila_x = -3, p.pupila_y = 6; }),
        with([](Params& p) { p.crt = 0.62F; }),
    };
    // The expected rows stand in the order of the state indexes, so a new state needs its row at
    // the same position.
    for (std::size_t i = 0; i < MascotState::kCount; ++i) {
        EXPECT_EQ(table[i].first.index(), i);
        EXPECT_EQ(table[i].second, expected[i]) << table[i].first;
    }
    EXPECT_TRUE(log.events().empty());
    EXPECT_EQ(&state_screens(), &state_screens()) << "built once";
    EXPECT_EQ(state_screens(), table);
}

TEST(StateScreensTest, UnreadableFileWarnsOnceAndForEveryState) {
    // In order: a form that does not exist, an entry without a name, telas that is null, more
    // content after the document, and no list of states at all. One bad entry is enough to reject
    // the whole text.
    const std::string cases[] = {
        R"({"estados": [{"nome": "neutro", "telas": {"forma": "estrela"}}]})",
        R"({"estados": [{"telas": {}}]})",
        R"({"estados": [{"nome": "sono", "telas": null}]})",
        R"({"estados": []} [])",
        R"({})",
    };
    for (const auto& text : cases) {
        // Opened inside the loop so that each text is counted alone. These warnings come again for
        // each load, unlike those for unknown state names.
        platform::log::Capture log;
        const StateScreens table = load_state_screens(text);
        EXPECT_EQ(log.with_message(kUnreadable).size(), 1u) << text;
        // Nothing is kept from an unreadable text, so all twelve states count as missing, even
        // neutro, which the first text names.
        EXPECT_EQ(log.with_message(kMissing).size(), 12u) << text;
        for (const auto& [state, params] : table) EXPECT_EQ(params, Params{}) << text;
    }
    auto unknown = read_states_file(cases[0]);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "unknown form `estrela`");
}

TEST(StateScreensTest, MissingEntriesTakeTheNeutralChannels) {
    platform::log::Capture log;
    // Keys the reader does not use, such as grupo, corpo, extra and desconhecido, do not make the
    // text unreadable, and neither does an entry whose name is no state.
    const StateScreens table = load_state_screens(R"({"estados": [
        {"nome": "neutro", "grupo": "x", "corpo": {"cabeca": 3, "luz": 1}, "telas": {"pupila_x": 3}},
        {"nome": "sono", "telas": {"tampa": -1, "brilho": 2.5e-1}},
        {"nome": "sono", "telas": {"tampa": 9}},
        {"nome": "mudo"},
        {"nome": "espia", "extra": [1, 2], "telas": {"forma": "1", "desconhecido": true}}
    ]})");
    const Params neutral = with([](Params& p) { p.pupila_x = 3; });
    EXPECT_EQ(table[MascotState::Neutral].second, neutral);
    // Channels that a present entry leaves out take the defaults, not the file's neutral: pupila_x
    // stays at its default here rather than 3. The value -1 is kept as written.
    EXPECT_EQ(table[MascotState::Sleepy].second, with([](Params& p) { p.tampa = -1, p.brilho = 0.25F; }))
        << "the first of two entries counts";
    EXPECT_EQ(table[MascotState::Muted].second, Params{}) << "an entry without telas is the neutral look";
    EXPECT_EQ(table[MascotState::Live].second, neutral) << "missing: the file's neutral channels";
    EXPECT_TRUE(log.with_message(kUnreadable).empty());
    // Only neutro, sono and mudo are found, since espia is not a state name; 12 - 3 = 9 are
    // missing.
    EXPECT_EQ(log.with_message(kMissing).size(), 9u);

    const StateScreens without_neutral =
        load_state_screens(R"({"estados": [{"nome": "sono", "telas": {"crt": 1}}]})");
    // With no neutral entry in the file, missing states fall back to the default channels.
    EXPECT_EQ(without_neutral[MascotState::Live].second, Params{});
    EXPECT_EQ(without_neutral[MascotState::Sleepy].second.crt, 1.0F);
}

}  // namespace
}  // namespace ui_kit::mascot
