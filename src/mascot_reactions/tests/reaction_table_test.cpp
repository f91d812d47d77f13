/*
 * Checks how the reactions file is parsed, which files are refused and with what message, and the
 * Duration arithmetic that its times rely on. One test compares the embedded file with a full
 * expected list, so a change to that file must be matched here. The others assemble small JSON
 * texts from `file_with` and `entry`, which supply the required parts so that a case spells out
 * only what it is about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mascot_reactions/reaction_table.h"

namespace mascot_reactions {
namespace {

using Kind = ReactionsError::Kind;

// Both idle keys are present here, so texts built on this block do not fail for want of them.
constexpr std::string_view kIdle = R"("ocioso": {"sono_ms": 20000, "dormir_ms": 45000})";

// A file with the idle block and the given entries.
std::string file_with(std::string_view entries) {
    return "{" + std::string(kIdle) + R"(, "reacoes": [)" + std::string(entries) + "]}";
}

// Writes the three required keys; `extra` goes in just before the closing brace and so must begin
// with its own comma.
std::string entry(std::string_view id, std::string_view extra = "") {
    return R"({"id": ")" + std::string(id) + R"(", "prioridade": 1, "rotulo": "x")" + std::string(extra) +
           "}";
}

TEST(ReactionTableTest, EmbeddedFileGivesTheFourteenReactions) {
    auto table = ReactionTable::parse(embedded_reactions_file());
    ASSERT_TRUE(table) << table.error().display();
    EXPECT_EQ(table->sleepy_after, Duration::from_millis(20000));
    EXPECT_EQ(table->asleep_after, Duration::from_millis(45000));
    using S = std::optional<std::string>;
    const auto ms = [](std::uint64_t m) { return Duration::from_millis(m); };
    // This label is taken from the parsed table itself, so the list comparison cannot fail on it;
    // the two checks after that comparison test its form instead. It relies on convite being the
    // last entry.
    const std::string call = table->reactions.back().label;
    const std::vector<Reaction> expected{
        {"entrou",
         S("oi"),
         {},
         2,
         {},
         ms(3000),
         "{nome} entrou na sala",
         S("{n} pessoas entraram na sala"),
         S("alegria")},
        {"mensagem", S("ping"), {}, 1, ms(10000), {}, "Nova mensagem de {nome}", {}, {}},
        {"mencao", S("mencao"), {}, 3, {}, {}, "{nome} mencionou você em {canal}", {}, S("mencao")},
        {"mic-on", S("ouvindo"), S("ouvindo"), 1, {}, {}, "Microfone ligado", {}, S("ouvindo")},
        {"mic-off", S("mudo"), S("mudo"), 1, {}, {}, "Microfone desligado", {}, S("mudo")},
        {"ao-vivo-outro", S("alguem-ao-vivo"), {}, 3, {}, {}, "{nome} entrou ao vivo", {}, S("espia-seta")},
        {"ao-vivo-voce", S("contagem"), S("ao-vivo"), 4, {}, {}, "Você está ao vivo", {}, S("ao-vivo")},
        {"fim-ao-vivo", {}, S("alegria"), 3, {}, {}, "Transmissão encerrada", {}, S("alegria")},
        {"sinal", S("sinal-fraco"), S("reconectando"), 3, {}, {}, "Reconectando", {}, S("reconectando")},
        {"reconectado", {}, S("alegria"), 3, {}, {}, "Conexão de volta", {}, S("alegria")},
        {"espectador", S("ping"), {}, 1, {}, ms(5000), "{n} pessoas assistindo", {}, {}},
        {"conquista",
         S("conquista"),
         {},
         3,
         {},
         {},
         "Primeira transmissão com 10 pessoas",
         {},
         S("empolgacao")},
        {"saiu", S("tchau"), S("dormindo"), 2, {}, {}, "Você saiu da sala", {}, S("desligando")},
        {"convite", S("espia"), {}, 2, {}, {}, call, {}, S("espia")},
    };
    // Comparing the vectors checks the order of the entries as well as their fields.
    EXPECT_EQ(table->reactions, expected);
    EXPECT_EQ(std::ranges::count(call, ' '), 1) << "the invitation is a two-word call: " << call;
    EXPECT_EQ(call.find('{'), std::string::npos);
}

// Entry a has only the required keys, b adds null, zero and unknown ones, and c carries the
// largest priority that fits in 32 bits. The 1500 ms of b must become 1 s and 500,000,000 ns.
TEST(ReactionTableTest, EntriesReadFieldForField) {
    auto table = ReactionTable::parse(file_with(
        entry("a") + "," +
        entry("b",
              R"(, "rotulo_varios": null, "intervalo_ms": 1500, "junta_ms": 0, "som": "x", "cor": [1, {}])") +
        R"(, {"id": "c", "prioridade": 4294967295, "rotulo": "y"})"));
    ASSERT_TRUE(table) << table.error().display();
    ASSERT_EQ(table->reactions.size(), 3u);
    const Reaction& a = table->reactions[0];
    const Reaction& b = table->reactions[1];
    EXPECT_TRUE(a.min_interval.is_zero());
    EXPECT_TRUE(a.merge_window.is_zero());
    EXPECT_EQ(b.min_interval, (Duration{1, 500'000'000}));
    // Once id and interval are made equal, any remaining difference must come from how null, an
    // explicit 0 or an unknown key was read.
    Reaction same = b;
    same.id = "a";
    same.min_interval = {};
    EXPECT_EQ(same, a) << "null and an absent rotulo_varios read alike; unknown keys are skipped";
    EXPECT_EQ(table->reactions[2].priority, 4294967295u);
    // Comparing addresses shows that find returns the table's own entry and not a copy; the lookup
    // of "C" shows that case matters.
    EXPECT_EQ(table->find("c"), &table->reactions[2]);
    EXPECT_EQ(table->find("C"), nullptr);
}

// The list may be empty, but its key must still be there, as `file_with` writes it.
TEST(ReactionTableTest, EmptyListGivesATableThatFindsNothing) {
    auto table = ReactionTable::parse(file_with(""));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->reactions.empty());
    EXPECT_EQ(table->find("entrou"), nullptr);
}

// Every case must fail as NotReactions with the reader's exact message. Numbers are not converted
// to fit: 2.0 is refused although it is whole, and 4294967296 is one more than 32 bits can hold.
TEST(ReactionTableTest, FaultsOfTheFileAreRefused) {
    const std::string good = file_with(entry("a"));
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"fractional priority", file_with(R"({"id": "a", "prioridade": 2.0, "rotulo": "x"})"),
         "invalid type: floating point `2.0`, expected u32"},
        {"negative priority", file_with(R"({"id": "a", "prioridade": -1, "rotulo": "x"})"),
         "invalid value: integer `-1`, expected u32"},
        {"priority beyond 32 bits", file_with(R"({"id": "a", "prioridade": 4294967296, "rotulo": "x"})"),
         "invalid value: integer `4294967296`, expected u32"},
        {"key twice in an entry", file_with(R"({"id": "a", "prioridade": 1, "rotulo": "x", "rotulo": "y"})"),
         "duplicate field `rotulo`"},
        {"missing label", file_with(R"({"id": "a", "prioridade": 1})"), "missing field `rotulo`"},
        {"second value", good + " {}", "trailing characters"},
        {"character after the object", good + "x", "trailing characters"},
        {"no idle block", R"({"reacoes": []})", "missing field `ocioso`"},
        {"an array for the file", "[]", "invalid type: sequence, expected struct File"},
    };
    for (const auto& c : cases) {
        auto table = ReactionTable::parse(c.text);
        ASSERT_FALSE(table) << c.name;
        EXPECT_EQ(table.error().kind, Kind::NotReactions) << c.name;
        EXPECT_EQ(table.error().json.message, c.message) << c.name;
        // Only the beginning is compared, which leaves room for the JSON error to add text after
        // its message.
        EXPECT_TRUE(table.error().display().starts_with("the file is not the kit's reactions: " + c.message))
            << c.name << ": " << table.error().display();
    }
    // The same text with only whitespace after it parses, so the two trailing cases above fail
    // because of what follows the object.
    EXPECT_TRUE(ReactionTable::parse(good + " \n\t"));
}

// The two entries named a differ in priority and label and have b between them, so the id alone
// decides and the repeats need not be neighbours.
TEST(ReactionTableTest, RepeatedIdIsNamedOnce) {
    auto twice = ReactionTable::parse(file_with(entry("a") + "," + entry("b") + "," +
                                                R"({"id": "a", "prioridade": 3, "rotulo": "other"})"));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().kind, Kind::Duplicate);
    EXPECT_EQ(twice.error().display(), "the reaction a is listed twice");

    // With three equal ids the second entry already ends the check, so the error names z once.
    auto thrice = ReactionTable::parse(file_with(entry("z") + "," + entry("z") + "," + entry("z")));
    ASSERT_FALSE(thrice);
    EXPECT_EQ(thrice.error().display(), "the reaction z is listed twice");
}

// Nanoseconds carry and borrow across the second: 999 ms + 2 ms gives 1 s and 1 ms, and 2 s 100 ns
// less 1 s 200 ns leaves 999,999,900 ns. Results outside the range stop at its ends: a negative
// difference or chrono value becomes zero, a sum too large becomes `longest`, and `longest` itself
// converts to the largest chrono value.
TEST(DurationTest, MillisecondsConvertExactlyAndSumsSaturate) {
    EXPECT_EQ(Duration::from_millis(1500), (Duration{1, 500'000'000}));
    EXPECT_EQ(Duration::from_millis(999) + Duration::from_millis(2), Duration::from_millis(1001));
    EXPECT_EQ(saturating_sub(Duration::from_millis(1000), Duration::from_millis(1001)), Duration{});
    EXPECT_EQ(saturating_sub(Duration{2, 100}, Duration{1, 200}), (Duration{0, 999'999'900}));
    const Duration longest{UINT64_MAX, 999'999'999};
    EXPECT_EQ(Duration::from_millis(UINT64_MAX) + (Duration{UINT64_MAX, 0}), longest);
    EXPECT_EQ(longest + (Duration{0, 1}), longest);
    EXPECT_EQ(longest.to_chrono(), std::chrono::nanoseconds::max());
    EXPECT_EQ(Duration::from_chrono(std::chrono::nanoseconds(-5)), Duration{});
    EXPECT_EQ(Duration::from_chrono(std::chrono::milliseconds(1500)), Duration::from_millis(1500));
}

}  // namespace
}  // namespace mascot_reactions
