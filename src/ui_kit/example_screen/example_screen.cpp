/*
 * Turns a seed, a kind and a size into a flat list of boxes that together look like a code editor,
 * a heat map, an article or a spreadsheet. build_boxes adds the root box, then hands the list to
 * one layout function, which appends its own in draw order, so a later box lies over an earlier
 * one. Variation comes from one Draws generator passed by reference: adding, dropping or
 * reordering a draw changes what is drawn after it for the same seed. The article takes no draws,
 * so its seed has no effect.
 */
#include "ui_kit/example_screen/example_screen.h"

#include <array>

#include "base/fnv1a.h"

namespace ui_kit::example_screen {
namespace {

constexpr float kDim = 0.35F;   // dim text: stage-text-secondary x 0.35
constexpr float kLine = 0.45F;  // line colour: stage-text-secondary x 0.45
constexpr int kRows = 22;       // the editor's file rows and code lines

// The picture's variations: xorshift64 from the seed with its lowest bit set.
class Draws {
public:
    // The set bit keeps the state from being zero, which the shifts would map to zero for ever. It
    // also means that seeds 6 and 7 give the same draws.
    explicit Draws(std::uint64_t seed) : state_(seed | 1U) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_;
    }

private:
    std::uint64_t state_;
};

// The xorshift64* output of a draw.
std::uint64_t scrambled(std::uint64_t x) {
    return x * 0x2545F4914F6CDD1DULL;
}

// A fraction from a scrambled draw: base + (M(x) mod 1000) / 1000 x span, as a share of 1.
float scrambled_share(std::uint64_t x, float span, float base) {
    // The span comes before the base in the parameters: (x, 15, 5) gives 0.05 up to 0.19985, and a
    // remainder of 400 gives (0.4 x 15 + 5) / 100 = 0.11.
    return (static_cast<float>(scrambled(x) % 1000) / 1000.0F * span + base) / 100.0F;
}

// Makes filled boxes only; the article's frame builds its Box directly to set `outline`.
Box box(Rect rect, Role role, float alpha = 1, Corners corners = {}) {
    return {rect, role, alpha, corners, false};
}

// A child of height `height` centred vertically in a row.
Rect centred(float x, float width, float row_y, float row_height, float height) {
    // A bar 6 high in a row 20 high that starts at 100 gets y = 100 + 14 / 2 = 107.
    return {x, row_y + (row_height - height) / 2, width, height};
}

// The file rows and the code lines share one grid of kRows rows, so each file row lines up with a
// code line.
void editor(std::vector<Box>& out, Draws& draws, float w, float h, float r) {
    const float row_height = h / kRows;
    const Rect sidebar{0, 0, 0.15F * w, h};
    out.push_back(box(sidebar, Role::StageSurface, 1, {r, 0, 0, r}));
    const float padding = 0.15F * sidebar.width;
    const float inner = sidebar.width - padding;
    for (int i = 0; i < kRows; ++i) {
        const float y = static_cast<float>(i) * row_height;
        const bool open = i == 5;
        out.push_back(box(centred(padding, (open ? 0.40F : 0.55F) * inner, y, row_height, 0.3F * row_height),
                          open ? Role::StageMark : Role::StageTextSecondary, open ? 1 : kDim));
    }
    // The pane starts 0.02 of the width after the sidebar and leaves 0.02 free at the right: 1 -
    // 0.17 - 0.02 = 0.81 of the width.
    const float pane_x = 0.17F * w;
    const float pane = w - pane_x - 0.02F * w;
    static constexpr std::array<std::pair<Role, float>, 8> kTokenColours{{
        {Role::StageTextSecondary, kDim},
        {Role::StageTextSecondary, kDim},
        {Role::StageText, 0.8F},
        {Role::StageMark, 1},
        {Role::QGood, 1},
        {Role::Avatar1Foreground, 1},
        {Role::Avatar2Foreground, 1},
        {Role::Avatar3Foreground, 1},
    }};
    for (int i = 0; i < kRows; ++i) {
        const float y = static_cast<float>(i) * row_height;
        // Two draws shape the line, `a` its indent and `b` its token count, then each token takes
        // two more, colour before width: a line of three tokens uses eight draws.
        const std::uint64_t a = draws.next();
        const std::uint64_t b = draws.next();
        float x = pane_x;
        const float gutter = 0.012F * pane;
        out.push_back(
            box(centred(x, gutter, y, row_height, 0.2F * row_height), Role::StageTextSecondary, kDim));
        // The indent is 3, 7, 11 or 15% of the pane. The longest line still fits: 1.2 + 15 + 4 x
        // 19.985 + 3 x 1.2 = 99.74% of it.
        x += gutter + static_cast<float>((a % 4) * 4 + 3) / 100.0F * pane;
        const std::uint64_t tokens = b % 4 + 1;
        for (std::uint64_t t = 0; t < tokens; ++t) {
            // As 5 is odd, the factor only reorders the eight remainders: a draw with remainder 3
            // picks entry 15 % 8 = 7. The dim text's two entries make it about twice as likely as
            // another colour.
            const auto [role, alpha] = kTokenColours[(5 * draws.next()) % 8];
            const float width = scrambled_share(draws.next(), 15, 5) * pane;
            out.push_back(box(centred(x, width, y, row_height, 0.32F * row_height), role, alpha));
            x += width + 0.012F * pane;
        }
    }
}

void heatmap(std::vector<Box>& out, Draws& draws, float w, float h, float r) {
    static constexpr std::array<float, 4> kShades{0.14F, 0.2F, 0.26F, 0.36F};
    const float cell_w = w / 16;
    const float cell_h = h / 9;
    for (int row = 0; row < 9; ++row) {
        for (int cell = 0; cell < 16; ++cell) {
            // The product may wrap at 64 bits without harm, since 64 divides 2^64. About 1 cell in
            // 64 becomes a mark, 4 in 64 a gap and the other 59 a shade.
            const std::uint64_t v = 29 * draws.next();
            const std::uint64_t rest = v % 64;
            Corners corners;
            // The four corner cells take the root's radius, or their square corners would paint
            // over its round ones.
            if (row == 0 && cell == 0) corners.top_left = r;
            if (row == 0 && cell == 15) corners.top_right = r;
            if (row == 8 && cell == 15) corners.bottom_right = r;
            if (row == 8 && cell == 0) corners.bottom_left = r;
            const Rect rect{static_cast<float>(cell) * cell_w, static_cast<float>(row) * cell_h, cell_w,
                            cell_h};
            if (rest == 0) {
                out.push_back(box(rect, Role::StageMark, 1, corners));
            } else if (rest <= 4) {
                // The same role and alpha as the root, so the cell reads as a gap.
                out.push_back(box(rect, Role::Stage, 1, corners));
            } else {
                // As 4 divides 64, the shade follows from `rest` too: a rest of 7 gives index 3,
                // alpha 0.36.
                out.push_back(box(rect, Role::QGood, kShades[v % 4], corners));
            }
        }
    }
}

// Gaps in a flex column are shares of its content height, in a flex row of its content width.
void article(std::vector<Box>& out, float w, float h) {
    const Rect left{0.08F * w, 0.1F * h, 0.4F * w, 0.8F * h};
    out.push_back(box(left, Role::StageText));
    // A share of the width on all four sides, the top and bottom included.
    const float pad = 0.03F * w;
    const Rect content{left.x + pad, left.y + pad, left.width - 2 * pad, left.height - 2 * pad};
    const float gap = 0.06F * content.height;
    float y = content.y;
    out.push_back(box({content.x, y, content.width, 0.36F * content.height}, Role::Stage));
    y += 0.36F * content.height + gap;
    out.push_back(box({content.x, y, 0.6F * content.width, 0.08F * content.height}, Role::StageMark));
    y += 0.08F * content.height + gap;
    // The text lines' column fills what is left of the panel; its lengths are of the panel's content.
    const float line_gap = 0.04F * content.height;
    // The blocks and gaps above take 0.36 + 0.06 + 0.08 + 0.06 = 0.56 of the content height; four
    // lines and three gaps add 0.24, so the text ends at 0.8.
    for (int i = 0; i < 4; ++i) {
        const float line_h = 0.03F * content.height;
        out.push_back(box({content.x, y, (i % 2 == 0 ? 0.9F : 0.7F) * content.width, line_h},
                          Role::StageTextSecondary, 0.5F));
        y += line_h + line_gap;
    }

    const Rect right{0.52F * w, 0.1F * h, w - 0.52F * w - 0.08F * w, 0.8F * h};
    const float right_gap = 0.06F * right.height;
    // The card, the gap and the lower panel split the column's height as 0.45, 0.06 and 0.49.
    const Rect card{right.x, right.y, right.width, 0.45F * right.height};
    out.push_back(box(card, Role::StageText));
    const float card_pad = 0.04F * right.width;
    const Rect card_inner{card.x + card_pad, card.y + card_pad, card.width - 2 * card_pad,
                          card.height - 2 * card_pad};
    const float block_gap = 0.06F * card_inner.width;
    const float block_w = (card_inner.width - block_gap) / 2;
    out.push_back(box({card_inner.x, card_inner.y, block_w, card_inner.height}, Role::Avatar2Foreground));
    out.push_back(box({card_inner.x + block_w + block_gap, card_inner.y, block_w, card_inner.height},
                      Role::StageTextSecondary, 0.4F));
    const Rect lower{right.x, card.y + card.height + right_gap, right.width,
                     right.height - card.height - right_gap};
    out.push_back(box(lower, Role::StageText));
    const float lower_pad = 0.08F * right.width;
    const Rect frame_area{lower.x + lower_pad, lower.y + lower_pad, lower.width - 2 * lower_pad,
                          lower.height - 2 * lower_pad};
    out.push_back({{frame_area.x, frame_area.y, 0.5F * frame_area.width, 0.6F * frame_area.height},
                   Role::Avatar2Foreground,
                   1,
                   {},
                   true});
}

void sheet(std::vector<Box>& out, Draws& draws, float w, float h) {
    const Rect table{0.03F * w, 0.06F * h, 0.5F * w, h - 0.12F * h};
    const float row_h = table.height / 12;
    const float margin = 0.03F * table.width;
    // Five margins come off though only four lie between the cells, so the last stays free at the
    // right: 5 x 0.17 + 4 x 0.03 = 0.97 of the table.
    const float cell_w = (table.width - 5 * margin) / 5;
    for (int row = 0; row < 12; ++row) {
        const float y = table.y + static_cast<float>(row) * row_h;
        // The bottom border takes the row's last pixel; the cells centre in what is above it.
        const float inner_h = row_h - 1;
        for (int cell = 0; cell < 5; ++cell) {
            // Drawn for the header and first column too, which ignore it: the cells take 60 draws
            // whatever they show, and the bars take the next six.
            const std::uint64_t x = draws.next();
            const Rect rect = centred(table.x + static_cast<float>(cell) * (cell_w + margin), cell_w, y,
                                      inner_h, 0.3F * inner_h);
            if (row == 0) {
                out.push_back(box(rect, Role::StageMark));
            } else if (cell == 0) {
                out.push_back(box(rect, Role::StageTextSecondary, kLine));
            } else if (scrambled(x) % 7 != 0) {
                out.push_back(box(rect, Role::StageTextSecondary, kLine * 0.6F));
            } else {
                out.push_back(box(rect, Role::QGood, 0.7F));
            }
        }
        out.push_back(box({table.x, y + row_h - 1, table.width, 1}, Role::StageTextSecondary, kLine * 0.4F));
    }
    const Rect chart{0.6F * w, 0.1F * h, w - 0.6F * w - 0.04F * w, h - 0.18F * h};
    const float gap = 0.04F * chart.width;
    const float bar_w = (chart.width - 5 * gap) / 6;
    for (int bar = 0; bar < 6; ++bar) {
        // Bars are 25% to just under 100% of the chart's height and grow up from its bottom edge,
        // hence the subtraction in y.
        const float bar_h = scrambled_share(draws.next(), 75, 25) * chart.height;
        out.push_back(box(
            {chart.x + static_cast<float>(bar) * (bar_w + gap), chart.y + chart.height - bar_h, bar_w, bar_h},
            bar == 4 ? Role::StageMark : Role::Stage));
    }
}

}  // namespace

ExampleScreen ExampleScreen::from_text(std::string_view text, float radius) {
    const std::uint64_t hash = base::fnv1a_64(text);
    // Bit 0 would be a poor choice, as Draws overwrites it. A hash ending in binary 10 gives the
    // heat map, one ending in 01 the editor; the article and the sheet are never picked here.
    return {hash, radius, (hash >> 1) & 1U ? ExampleKind::Heatmap : ExampleKind::Editor};
}

std::vector<Box> build_boxes(const ExampleScreen& screen, float width, float height) {
    const float r = screen.radius;
    const Corners round{r, r, r, r};
    Draws draws(screen.seed);
    std::vector<Box> out;
    // A kind outside the four would leave the list empty, without even a root.
    switch (screen.kind) {
        case ExampleKind::Editor:
            out.push_back(box({0, 0, width, height}, Role::Stage, 1, round));
            editor(out, draws, width, height, r);
            break;
        case ExampleKind::Heatmap:
            out.push_back(box({0, 0, width, height}, Role::Stage, 1, round));
            heatmap(out, draws, width, height, r);
            break;
        case ExampleKind::Article:
            // Slightly see-through, so that the panels, in the same role at full alpha, stand out
            // from it.
            out.push_back(box({0, 0, width, height}, Role::StageText, 0.92F, round));
            article(out, width, height);
            break;
        case ExampleKind::Sheet:
            out.push_back(box({0, 0, width, height}, Role::StageText, 1, round));
            sheet(out, draws, width, height);
            break;
    }
    return out;
}

}  // namespace ui_kit::example_screen
