#include "UIComponents/BriefPanel.h"

#include <algorithm>
#include <vector>

#include "UIComponents/ExercisePage.h"

namespace app {

namespace {

constexpr double kColumnGap = 24, kBulletIndent = 14;

struct Section {
    std::string heading;
    std::vector<std::string> items;
};

std::vector<Section> sectionsOf(const exercises::Brief& b) {
    std::vector<Section> out;
    if (!b.use.empty()) out.push_back({"What to use", b.use});
    if (!b.wind.empty()) out.push_back({"Wind", {b.wind}});
    if (!b.phases.empty()) out.push_back({"How it is judged", b.phases});
    if (!b.tolerances.empty()) out.push_back({"To pass", b.tolerances});
    if (!b.scoring.empty()) out.push_back({"The score, out of 100", b.scoring});
    return out;
}

double textHeight(const std::string& text, const char* font, double size, double width) {
    auto t = engine::newText(nullptr, text, 0, 0, font, size);
    t->setBoxWidth(width);
    return t->height();
}

double headingGap(double f) { return f * 0.45; }
double itemGap(double f) { return f * 0.3; }
double sectionGap(double f) { return f * 0.9; }

double sectionHeight(const Section& s, double f, double width) {
    double h = textHeight(s.heading, "systemBold", f + 1, width) + headingGap(f);
    for (const auto& item : s.items) h += textHeight(item, "system", f, width - kBulletIndent) + itemGap(f);
    return h;
}

}  // namespace

std::shared_ptr<BriefPanel> BriefPanel::create(const exercises::Brief& brief, double width, double height) {
    std::shared_ptr<BriefPanel> p(new BriefPanel());
    p->name = "BriefPanel";
    p->width_ = width;
    p->height_ = height;
    p->build(brief);
    std::weak_ptr<BriefPanel> weak = p;
    p->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"fontSize", self->font_}, {"fits", self->fits_}, {"columns", self->columns_}};
    };
    return p;
}

void BriefPanel::build(const exercises::Brief& brief) {
    // The largest type, in half points, at which it all fits; the smallest where nothing does.
    for (font_ = kLargestFont; font_ > kSmallestFont; font_ -= 0.5)
        if (layOut(brief, font_, false) <= height_) break;
    fits_ = layOut(brief, font_, false) <= height_;
    layOut(brief, font_, true);
}

double BriefPanel::layOut(const exercises::Brief& brief, double f, bool draw) {
    columns_ = width_ >= kTwoColumnsFrom ? 2 : 1;
    const double columnWidth = (width_ - (columns_ - 1) * kColumnGap) / columns_;
    double y = 0;
    auto goal = engine::newText(draw ? this : nullptr, brief.goal, 0, 0, "systemBold", f + 3);
    goal->anchorX = goal->anchorY = 0;
    goal->setBoxWidth(width_);
    goal->setColor(page::kAccent);
    goal->name = "briefGoal";
    y += goal->height() + sectionGap(f);

    const auto sections = sectionsOf(brief);
    std::vector<double> heights;
    for (const auto& s : sections) heights.push_back(sectionHeight(s, f, columnWidth) + sectionGap(f));
    // Where the second column starts: the split that makes the taller column shortest.
    size_t split = sections.size();
    double tallest = 0;
    for (double h : heights) tallest += h;
    if (columns_ == 2)
        for (size_t k = 1; k < sections.size(); ++k) {
            double a = 0, b = 0;
            for (size_t i = 0; i < sections.size(); ++i) (i < k ? a : b) += heights[i];
            if (std::max(a, b) < tallest) {
                tallest = std::max(a, b);
                split = k;
            }
        }
    if (draw) {
        int n = 0;
        double cy = y;
        for (size_t i = 0; i < sections.size(); ++i) {
            if (i == split) cy = y;
            const double x = i < split ? 0 : columnWidth + kColumnGap;
            auto h = newPageText(*this, sections[i].heading, x, cy, f + 1, page::kInk, true, columnWidth);
            h->name = "briefHeading" + std::to_string(i + 1);
            cy += h->height() + headingGap(f);
            for (const auto& item : sections[i].items) {
                auto dot = newPageText(*this, "\xE2\x80\xA2", x + 2, cy, f, page::kMuted);
                dot->name = "briefBullet";
                auto t = newPageText(*this, item, x + kBulletIndent, cy, f, page::kInk, false,
                                     columnWidth - kBulletIndent);
                t->name = "briefItem" + std::to_string(++n);
                cy += t->height() + itemGap(f);
            }
            cy += sectionGap(f);
        }
    }
    return y + tallest - (sections.empty() ? 0 : sectionGap(f));
}

}  // namespace app
