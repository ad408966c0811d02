/*
 * Fits an exercise's brief into a fixed box by trial: pairs of type size and column count are
 * measured with text objects that have no parent, and the pair settled on is laid out once more
 * with its texts added to the panel. The brief becomes sections, the sections become blocks that a
 * column break may not split, and the breaks are picked from the blocks' heights. Measuring and
 * drawing add up the same gaps and widths separately, so a change to one has to be made in the
 * other too. The overlay gives the panel whatever height its title and button leave.
 */
#include "UIComponents/BriefPanel.h"

#include <algorithm>
#include <vector>

#include "UIComponents/ExercisePage.h"
#include "UIComponents/FullScreenOverlay.h"

namespace app {

namespace {

constexpr double kColumnGap = 24, kBulletIndent = 14;

struct Section {
    std::string heading;
    std::vector<std::string> items;
};

// An empty field gives no section at all, so a section that comes out has at least one item and no
// heading stands alone.
std::vector<Section> sectionsOf(const exercises::Brief& b) {
    std::vector<Section> out;
    if (!b.use.empty()) out.push_back({"What to use", b.use});
    if (!b.wind.empty()) out.push_back({"Wind", {b.wind}});
    if (!b.phases.empty()) out.push_back({"How it is judged", b.phases});
    if (!b.tolerances.empty()) out.push_back({"To pass", b.tolerances});
    if (!b.scoring.empty()) out.push_back({"The score, out of 100", b.scoring});
    return out;
}

// The height after wrapping is read from a real text object; having no parent, it is never part of
// the picture.
double textHeight(const std::string& text, const char* font, double size, double width) {
    auto t = engine::newText(nullptr, text, 0, 0, font, size);
    t->setBoxWidth(width);
    return t->height();
}

// The gaps shrink with the type, so a smaller size saves space between the texts as well: at 15
// they are 6.75, 4.5 and 13.5, at 11 they are 4.95, 3.3 and 9.9.
double headingGap(double f) { return f * 0.45; }
double itemGap(double f) { return f * 0.3; }
double sectionGap(double f) { return f * 0.9; }

// What a column may break before: a section's heading with its first item, or any later item.
struct Block {
    size_t section = 0;
    int item = -1;  // -1: the heading and item 0
    double height = 0;
};

std::vector<Block> blocksOf(const std::vector<Section>& sections, double f, double width) {
    std::vector<Block> out;
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        const bool last = i + 1 == sections.size();
        // The gap after a section counts with its last item, so it stays at the foot of the column
        // when the next section opens a new one.
        auto itemHeight = [&](size_t k) {
            return textHeight(s.items[k], "system", f, width - kBulletIndent) + itemGap(f) +
                   (k + 1 == s.items.size() && !last ? sectionGap(f) : 0);
        };
        Block head{i, -1, textHeight(s.heading, "systemBold", f + 1, width) + headingGap(f)};
        if (!s.items.empty()) head.height += itemHeight(0);
        out.push_back(head);
        for (size_t k = 1; k < s.items.size(); ++k) out.push_back({i, int(k), itemHeight(k)});
    }
    return out;
}

// The first block of each column after the first: the breaks that make the tallest column shortest.
std::vector<size_t> columnBreaks(const std::vector<Block>& blocks, int columns, double& tallest) {
    // upTo[i] is the height of the first i blocks, which makes the height of a run of blocks one
    // subtraction.
    std::vector<double> upTo(blocks.size() + 1, 0);
    for (size_t i = 0; i < blocks.size(); ++i) upTo[i + 1] = upTo[i] + blocks[i].height;
    auto span = [&](size_t from, size_t to) { return upTo[to] - upTo[from]; };
    const size_t n = blocks.size();
    std::vector<size_t> best;
    // A split must be strictly shorter than the best so far, so a tie keeps the earlier one, and
    // too few blocks leave `best` empty. Heights 40, 30, 30 in two columns: a break at 1 gives
    // max(40, 60) = 60, at 2 it gives 70, so the result is {1} with 60.
    tallest = span(0, n);
    if (columns == 2)
        for (size_t a = 1; a < n; ++a) {
            const double t = std::max(span(0, a), span(a, n));
            if (t < tallest) tallest = t, best = {a};
        }
    if (columns == 3)
        for (size_t a = 1; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b) {
                const double t = std::max({span(0, a), span(a, b), span(b, n)});
                if (t < tallest) tallest = t, best = {a, b};
            }
    return best;
}

int widestColumns(double width) {
    return width >= BriefPanel::kThreeColumnsFrom ? 3 : width >= BriefPanel::kTwoColumnsFrom ? 2 : 1;
}

}  // namespace

std::shared_ptr<BriefPanel> BriefPanel::create(const exercises::Brief& brief, double width, double height) {
    std::shared_ptr<BriefPanel> p(new BriefPanel());
    p->name = "BriefPanel";
    // build reads both sizes, so they are set before it runs.
    p->width_ = width;
    p->height_ = height;
    p->build(brief);
    // The panel holds this function; a shared pointer inside it would keep the panel alive for
    // good.
    std::weak_ptr<BriefPanel> weak = p;
    p->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"fontSize", self->font_}, {"fits", self->fits_}, {"columns", self->columns_}};
    };
    return p;
}

void BriefPanel::build(const exercises::Brief& brief) {
    // The largest type, in half points, at which it all fits, in as few columns as let it; the
    // smallest type in the most columns where nothing does.
    // Lines stay short enough to read: two columns at least where the box is wide.
    const int most = widestColumns(width_), fewest = std::min(most, 2);
    // The members serve as loop variables because layOut reads columns_, and the early return
    // leaves the accepted pair in them. At width 700 the trials run 15 in two columns, 15 in
    // three, 14.5 in two and so on, down to 11 itself, as steps of 0.5 are exact.
    for (font_ = kLargestFont; font_ >= kSmallestFont; font_ -= 0.5)
        for (columns_ = fewest; columns_ <= most; ++columns_)
            if (layOut(brief, font_, false) <= height_) {
                fits_ = true;
                layOut(brief, font_, true);
                return;
            }
    // The loops have run past their ends, to 10.5 and most + 1, so both are put back before
    // drawing.
    font_ = kSmallestFont;
    columns_ = most;
    fits_ = false;
    layOut(brief, font_, true);
}

// Drawing adds children and clears none, so a panel may be drawn once only. The height returned
// comes from the measured blocks in both modes.
double BriefPanel::layOut(const exercises::Brief& brief, double f, bool draw) {
    const double columnWidth = (width_ - (columns_ - 1) * kColumnGap) / columns_;
    auto goal = engine::newText(draw ? this : nullptr, brief.goal, 0, 0, "systemBold", f + 3);
    goal->anchorX = goal->anchorY = 0;
    goal->setBoxWidth(width_);
    goal->setColor(page::kAccent);
    goal->name = "briefGoal";
    const double y = goal->height() + sectionGap(f);

    const auto sections = sectionsOf(brief);
    const auto blocks = blocksOf(sections, f, columnWidth);
    double tallest = 0;
    const std::vector<size_t> breaks = columnBreaks(blocks, columns_, tallest);
    if (draw) {
        int n = 0, headings = 0;
        size_t column = 0;
        double cy = y;
        for (size_t b = 0; b < blocks.size(); ++b) {
            // breaks[column] is the block that opens the next column; the size is tested first
            // because after the last break there is none to read.
            if (column < breaks.size() && b == breaks[column]) {
                ++column;
                cy = y;
            }
            const double x = double(column) * (columnWidth + kColumnGap);
            const Section& s = sections[blocks[b].section];
            const size_t first = blocks[b].item < 0 ? 0 : size_t(blocks[b].item);
            if (blocks[b].item < 0) {
                auto h = newPageText(*this, s.heading, x, cy, f + 1, page::kInk, true, columnWidth);
                h->name = "briefHeading" + std::to_string(++headings);
                cy += h->height() + headingGap(f);
            }
            if (first < s.items.size()) {
                auto dot = newPageText(*this, "\xE2\x80\xA2", x + 2, cy, f, page::kMuted);
                dot->name = "briefBullet";
                auto t = newPageText(*this, s.items[first], x + kBulletIndent, cy, f, page::kInk, false,
                                     columnWidth - kBulletIndent);
                t->name = "briefItem" + std::to_string(++n);
                cy += t->height() + itemGap(f);
                // This also runs after the last section, where blocksOf counts no gap; nothing is
                // placed below it, so the sum does not matter.
                if (first + 1 == s.items.size()) cy += sectionGap(f);
            }
        }
    }
    return y + tallest;
}

std::shared_ptr<engine::Group> newBriefOverlay(engine::Group& view, const exercises::Brief& brief,
                                               const engine::Bounds& screen, const std::string& buttonLabel,
                                               std::function<void()> onClose) {
    auto overlay = engine::newGroup(&view);
    overlay->name = "BriefOverlay";
    // The veil's tap handler does nothing, so a tap beside the card leaves the brief open.
    overlay->insert(0, FullScreenOverlay::create([](const engine::TapEvent&) {}));
    const double m = 12, x = screen.xMin + m, y = screen.yMin + m, w = screen.width() - 2 * m,
                 h = screen.height() - 2 * m;
    auto card = newCard(*overlay, x, y, w, h);
    card->addTouchListener([](const engine::TouchEvent&) { return true; });
    auto title = newPageText(*overlay, brief.title, x + 20, y + 14, 18, page::kInk, true, w - 40);
    title->name = "briefTitle";
    constexpr double kButtonRow = 62;
    // The title can wrap, so it is built first and its real height taken off. A card 296 high with
    // a title of 22 leaves the panel 296 - 14 - 22 - 12 - 62 = 186.
    auto panel = BriefPanel::create(brief, w - 40, h - 14 - title->height() - 12 - kButtonRow);
    panel->x = x + 20;
    panel->y = y + 14 + title->height() + 12;
    overlay->insert(panel);
    // Nothing in this function takes the overlay off the view; that is left to onClose.
    newPageButton(*overlay, x + w / 2, y + h - kButtonRow / 2, "briefContinueBtn", buttonLabel, 150, false,
                  std::move(onClose));
    return overlay;
}

}  // namespace app
