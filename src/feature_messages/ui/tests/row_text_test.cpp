#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <string>
#include <vector>

#include "feature_messages/ui/row_text.h"

namespace feature_messages::ui {
namespace {

const RowTextColors kColors{QColor(10, 20, 30), QColor(40, 50, 60, 128), QColor(70, 80, 90)};

// A document that records every resource the markup would make it load.
class RecordingDocument final : public QTextDocument {
public:
    std::vector<QUrl> loads;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        loads.push_back(name);
        return QTextDocument::loadResource(type, name);
    }
};

// One run of equally styled text as the rich-text engine reads the markup.
struct TextRun {
    QString text;
    bool colored = false;
    QColor color;
    bool tinted = false;
    QColor background;
    int weight = 400;
    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> runs_of(const QString& html, QString* plain = nullptr, std::vector<QUrl>* loads = nullptr) {
    RecordingDocument document;
    document.setHtml(html);
    std::vector<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) runs.push_back({QStringLiteral("\n")});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            TextRun run{it.fragment().text()};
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

TextRun mention(const char* text) { return {QString::fromUtf8(text), true, kColors.mention_text, true, kColors.mention_background, 600}; }
TextRun edited(const char* text) { return {QString::fromUtf8(text), true, kColors.edited_text}; }
TextRun plain(const char* text) { return {QString::fromUtf8(text)}; }

TEST(RowText, HighlightsMentionsAndTheEditMarkAtTheirCharacters) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        bool edited;
        std::vector<TextRun> runs;
    };
    const std::vector<Case> cases = {
        {"two mentions, one inside a longer word", "oi @Ana e @Anabela", "Ana", false,
         {plain("oi "), mention("@Ana"), plain(" e "), mention("@Ana"), plain("bela")}},
        {"other letter case stays plain", "@ana @ANA", "Ana", true, {plain("@ana @ANA "), edited("(edited)")}},
        {"accents before the mention", "ção @Ana", "Ana", false, {plain("ção "), mention("@Ana")}},
        {"an astral character before the mention", "😂😂 @Zé", "Zé", false, {plain("😂😂 "), mention("@Zé")}},
        {"mention and edit mark", "@Ana", "Ana", true, {mention("@Ana"), plain(" "), edited("(edited)")}},
        {"no one to mention", "@Ana", "", true, {plain("@Ana "), edited("(edited)")}},
    };
    for (const Case& c : cases) {
        const QString html = row_text_html(c.text, c.name, c.edited ? std::optional<std::string_view>("(edited)")
                                                                    : std::nullopt, kColors);
        EXPECT_EQ(runs_of(html), c.runs) << c.what << "\n" << html.toStdString();
    }
}

TEST(RowText, NothingHighlightedGivesNoMarkup) {
    EXPECT_TRUE(row_text_html("hello @Bea", "Ana", std::nullopt, kColors).isEmpty());
    EXPECT_TRUE(row_text_html("", "", std::nullopt, kColors).isEmpty());
}

TEST(RowText, AuthorsTextStaysTextAndLoadsNothing) {
    const std::string text =
        "<b>x</b> &amp; \"q\" 'a' <img src=\"http://127.0.0.1:9/x.png\"> <a href=\"tavix://x\">l</a>\n"
        "<style>*{color:red}</style>\n\nline  with   spaces\t@Ana <!-- c --> &lt;";
    QString shown;
    std::vector<QUrl> loads;
    const std::vector<TextRun> runs = runs_of(row_text_html(text, "Ana", "(edited)", kColors), &shown, &loads);
    EXPECT_EQ(shown, QString::fromStdString(text) + " (edited)");
    EXPECT_TRUE(loads.empty());
    int mentions = 0;
    for (const TextRun& run : runs) mentions += run.weight == 600 ? 1 : 0;
    EXPECT_EQ(mentions, 1);
}

TEST(RowText, RangesAreClampedToCharactersAndNeverOverlap) {
    const TextStyle bold{{}, {}, 700};
    const TextStyle red{QColor(255, 0, 0), {}, {}};
    struct Case {
        const char* what;
        std::vector<TextHighlight> highlights;
        std::vector<TextRun> runs;
    };
    // "aé😂b": a(0) é(1..3) 😂(3..7) b(7..8)
    const std::vector<Case> cases = {
        {"inside a character: back to its start", {{2, 5, bold}}, {plain("a"), {"é", false, {}, false, {}, 700}, plain("😂b")}},
        {"past the end", {{7, 99, bold}}, {plain("aé😂"), {"b", false, {}, false, {}, 700}}},
        {"empty and reversed", {{3, 3, bold}, {5, 1, bold}}, {plain("aé😂b")}},
        {"overlap keeps what lies past the earlier range",
         {{0, 3, bold}, {1, 8, red}},
         {{"aé", false, {}, false, {}, 700}, {"😂b", true, QColor(255, 0, 0)}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runs_of(styled_text_html("aé😂b", c.highlights)), c.runs) << c.what;
    }
}

}  // namespace
}  // namespace feature_messages::ui
