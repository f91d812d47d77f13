/*
 * Checks the rich text built for message rows by loading the generated HTML into a real
 * QTextDocument and comparing the styled runs it yields, so the exact markup may change as long as
 * it reads the same. Row cases go from raw text through row_values to row_text_html, which ties
 * the mention ranges to the characters they should cover. The last test hands ranges straight to
 * styled_text_html. In both, runs_of turns HTML into TextRun lists.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <string>
#include <vector>

#include "feature_messages/row.h"
#include "feature_messages/row_roles.h"
#include "feature_messages/ui/row_text.h"
#include "framework/globals.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages::ui {
namespace {

// The three colours differ, and the mention background is half transparent, so a swapped colour or
// a lost alpha changes a run and fails the comparison.
const RowTextColors kColors{QColor(10, 20, 30), QColor(40, 50, 60, 128), QColor(70, 80, 90)};

// A document that records every resource the markup would make it load.
class RecordingDocument final : public QTextDocument {
public:
    std::vector<QUrl> loads;

protected:
    // The URL is noted before the base class tries to resolve it, so a load that fails still
    // counts.
    QVariant loadResource(int type, const QUrl& name) override {
        loads.push_back(name);
        return QTextDocument::loadResource(type, name);
    }
};

// One run of equally styled text as the rich-text engine reads the markup.
struct TextRun {
    QString text;
    // Kept apart from the colour so that a run with no colour set differs from one explicitly
    // given a default colour.
    bool colored = false;
    QColor color;
    bool tinted = false;
    QColor background;
    // Matches what an unstyled fragment reports, so expected plain runs need nothing but their
    // text.
    int weight = 400;
    bool operator==(const TextRun&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. A dash means the
// property is absent, and the background prints with its alpha.
void PrintTo(const TextRun& run, std::ostream* out) {
    *out << "{\"" << run.text.toStdString() << "\" " << (run.colored ? run.color.name().toStdString() : "-")
         << " " << (run.tinted ? run.background.name(QColor::HexArgb).toStdString() : "-") << " "
         << run.weight << "}";
}

// Walks the blocks and their fragments in order. Empty HTML gives an empty list, since its single
// block holds no fragments.
std::vector<TextRun> runs_of(const QString& html, QString* plain = nullptr,
                             std::vector<QUrl>* loads = nullptr) {
    RecordingDocument document;
    document.setHtml(html);
    std::vector<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block boundary belongs to no fragment, so an unstyled newline run stands for it,
        // before every block but the first.
        if (block != document.begin()) runs.push_back({QStringLiteral("\n")});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            TextRun run{it.fragment().text()};
            // Asks for the property itself because foreground() returns a default brush when none
            // was set, which would look like a colour.
            run.colored = format.hasProperty(QTextFormat::ForegroundBrush);
            if (run.colored) run.color = format.foreground().color();
            run.tinted = format.hasProperty(QTextFormat::BackgroundBrush);
            if (run.tinted) run.background = format.background().color();
            run.weight = format.fontWeight();
            runs.push_back(run);
        }
    }
    if (plain) *plain = document.toPlainText();
    if (loads) *loads = document.loads;
    return runs;
}

TextRun mention(const char* text) {
    return {QString::fromUtf8(text), true, kColors.mention_text, true, kColors.mention_background, 600};
}
TextRun edited(const char* text) {
    // Background and weight keep their defaults: the edit mark is expected to change only the text
    // colour.
    return {QString::fromUtf8(text), true, kColors.edited_text};
}
TextRun plain(const char* text) {
    return {QString::fromUtf8(text)};
}

class RowTextTest : public ::testing::Test {
protected:
    // The translations are a global, so each test installs its own and TearDown removes them
    // before the next one.
    void SetUp() override { ui_kit::i18n::install(ui_kit::i18n::Language::EnUs); }
    void TearDown() override { framework::clear_global<ui_kit::i18n::Translations>(); }

    // The row's rich text with the mention ranges the message list gives for `me_name`.
    static QString html_for(const std::string& text, const char* me_name, bool edited) {
        core_guilds::Message message("m1", "someone", "10:00", text);
        People people{{core_guilds::Person("me", me_name)}, core_guilds::PersonId("me")};
        row::RowContext context;
        context.message = &message;
        const RowValues values = row_values(context, people);
        // The values are indexed by a role's distance from IdRole, so both roles must keep their
        // place relative to it. An empty last string means no edit mark.
        return row_text_html(values[TextRole - IdRole].toString(),
                             values[MentionRangesRole - IdRole].toList(),
                             edited ? QStringLiteral("(edited)") : QString(), kColors);
    }
};

TEST_F(RowTextTest, HighlightsMentionsAndTheEditMarkAtTheirCharacters) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        bool edited;
        std::vector<TextRun> runs;
    };
    // Offsets must count UTF-16 units, not bytes: "ção " is 6 bytes in UTF-8 but 4 units, so a
    // byte offset would start the highlight two characters late. Likewise "😂😂 " is 9 bytes, 5
    // units and 3 code points. The space before the edit mark is unstyled, so it merges into a
    // preceding plain run but stands alone after a mention.
    const std::vector<Case> cases = {
        {"two mentions, one inside a longer word",
         "oi @Ana e @Anabela",
         "Ana",
         false,
         {plain("oi "), mention("@Ana"), plain(" e "), mention("@Ana"), plain("bela")}},
        {"other letter case stays plain",
         "@ana @ANA",
         "Ana",
         true,
         {plain("@ana @ANA "), edited("(edited)")}},
        {"accents before the mention", "ção @Ana", "Ana", false, {plain("ção "), mention("@Ana")}},
        {"astral characters before the mention", "😂😂 @Zé", "Zé", false, {plain("😂😂 "), mention("@Zé")}},
        {"mention and edit mark", "@Ana", "Ana", true, {mention("@Ana"), plain(" "), edited("(edited)")}},
    };
    for (const Case& c : cases) {
        const QString html = html_for(c.text, c.name, c.edited);
        EXPECT_EQ(runs_of(html), c.runs) << c.what << "\n" << html.toStdString();
    }
}

// An empty result means there is nothing to style, both for text without a matching mention and
// for empty text. An edit mark alone is enough to produce markup, as the letter case example above
// shows.
TEST_F(RowTextTest, NothingHighlightedGivesNoMarkup) {
    EXPECT_TRUE(html_for("hello @Bea", "Ana", false).isEmpty());
    EXPECT_TRUE(html_for("", "Ana", false).isEmpty());
}

TEST_F(RowTextTest, AuthorsTextStaysTextAndLoadsNothing) {
    const std::string text =
        "<b>x</b> &amp; \"q\" 'a' <img src=\"http://127.0.0.1:9/x.png\"> <a href=\"tavix://x\">l</a>\n"
        "<style>*{color:red}</style>\n\nline  with   spaces\t@Ana <!-- c --> &lt; <br>";
    QString shown;
    std::vector<QUrl> loads;
    const std::vector<TextRun> runs = runs_of(html_for(text, "Ana", true), &shown, &loads);
    // toPlainText turns non-breaking spaces and line separators into ordinary spaces and newlines,
    // so this holds however the markup preserves spacing.
    EXPECT_EQ(shown, QString::fromStdString(text) + " (edited)");
    EXPECT_TRUE(loads.empty());
    // The single run of weight 600 is the @Ana mention; the edit mark keeps the normal weight.
    EXPECT_EQ(std::ranges::count(runs, 600, &TextRun::weight), 1);
}

// Ranges are half-open in UTF-16 units. {2, 3} starts on the second half of the emoji and moves
// back to 1; {3, 99} ends at 4. Of {0, 3} and {1, 4}, the later one keeps only 3..4, so "b" turns
// red without becoming bold.
TEST(StyledText, RangesAreClampedToCharactersAndNeverOverlap) {
    const TextStyle bold{{}, {}, 700};
    const TextStyle red{QColor(255, 0, 0), {}, {}};
    const TextRun bold_run{{}, false, {}, false, {}, 700};
    // Takes the run by value, so the shared bold_run template stays unchanged.
    auto with_text = [](TextRun run, const char* text) {
        run.text = QString::fromUtf8(text);
        return run;
    };
    struct Case {
        const char* what;
        std::vector<TextHighlight> highlights;
        std::vector<TextRun> runs;
    };
    // "a😂b": a(0) 😂(1..3) b(3)
    const std::vector<Case> cases = {
        {"inside a surrogate pair: back to its start",
         {{2, 3, bold}},
         {plain("a"), with_text(bold_run, "😂"), plain("b")}},
        {"past the end", {{3, 99, bold}}, {plain("a😂"), with_text(bold_run, "b")}},
        {"empty and reversed", {{2, 2, bold}, {3, 1, bold}, {-5, -1, bold}}, {plain("a😂b")}},
        {"overlap keeps what lies past the earlier range",
         {{0, 3, bold}, {1, 4, red}},
         {with_text(bold_run, "a😂"), {"b", true, QColor(255, 0, 0)}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runs_of(styled_text_html(QString::fromUtf8("a😂b"), c.highlights)), c.runs) << c.what;
    }
}

}  // namespace
}  // namespace feature_messages::ui
