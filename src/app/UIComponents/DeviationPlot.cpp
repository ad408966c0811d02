/*
 * Draws a PlotData as a framed chart out of display-list shapes. setData stores the data and calls
 * rebuild, which clears the component, has chooseRanges settle the ranges, ticks and tick labels,
 * and then adds the shapes from back to front. plotPoint maps values to coordinates through those
 * ranges, so chooseRanges has to run before anything is placed. valueArea also depends on the
 * data: it gives up the top strip when there are phase spans.
 */
#include "UIComponents/DeviationPlot.h"

#include <algorithm>
#include <cmath>

#include "globals.h"

namespace app {

using engine::Color;
using engine::Point;

namespace {

const Color kText = Color::rgb(0.18, 0.19, 0.22);
const Color kMuted = Color::rgb(0.42, 0.44, 0.48);
const Color kArea = Color::rgb(1, 1, 1);
const Color kFrame = Color::rgb(0.7, 0.72, 0.76);
const Color kGrid = Color::rgb(0.89, 0.9, 0.92);
const Color kZero = Color::rgb(0.62, 0.64, 0.68);
const Color kBand = Color::rgb(0.36, 0.72, 0.42, 0.24);
const Color kBandEdge = Color::rgb(0.3, 0.62, 0.36, 0.7);
const Color kBreak = Color::rgb(0.85, 0.12, 0.1);
constexpr double kTickFont = 11, kTitleFont = 13, kStripFont = 10;

// Rounds to the nearest second before splitting, so 59.6 becomes 60 and reads 1:00 rather than
// 0:60. Negative times read 0:00, and there is no hour part: 3600 reads 60:00.
std::string clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    const long m = s / 60, r = s % 60;
    return std::to_string(m) + ":" + (r < 10 ? "0" : "") + std::to_string(r);
}

engine::TextPtr label(engine::Group* parent, const std::string& text, double x, double y, double size,
                      Color colour, double anchorX, double anchorY, const char* font = "system") {
    auto t = engine::newText(parent, text, x, y, font, size);
    t->setColor(colour);
    t->anchorX = anchorX;
    t->anchorY = anchorY;
    return t;
}

std::shared_ptr<engine::RectShape> box(engine::Group* parent, double x0, double y0, double x1, double y1,
                                       Color fill) {
    auto r = engine::newRect(parent, x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
    r->anchorX = r->anchorY = 0;
    r->setFillColor(fill);
    return r;
}

engine::LinePtr line(engine::Group* parent, Point a, Point b, double width, Color colour) {
    auto l = engine::newLine(parent, {a, b});
    l->setStrokeWidth(width);
    l->setStrokeColor(colour);
    return l;
}

// lo, lo + step, ... up to hi, each rounded to the nine decimals that ticks ever need (so that 3 x 0.2
// is 0.6).
std::vector<double> ticksAt(double lo, double hi, double step) {
    std::vector<double> out;
    // Each tick is worked out from lo, so rounding errors do not add up. The slack of a billionth
    // of a step keeps a last tick that lands a hair above hi.
    for (int i = 0; lo + i * step <= hi + step * 1e-9 && i < 1000; ++i) {
        const double v = std::round((lo + i * step) * 1e9) / 1e9;
        out.push_back(v == 0 ? 0 : v);
    }
    return out;
}

}  // namespace

// Takes the first step in the order given that puts at most `most` ticks in the range, so an
// ascending list yields the finest one that fits. For 0 to 10 with most 6 and steps 1, 2, 2.5, 5,
// a step of 1 gives 11 ticks and 2 gives 6. The result is empty when no step fits.
std::vector<double> niceTicks(double lo, double hi, int most, bool decimal,
                              const std::vector<double>& steps) {
    std::vector<double> out;
    if (!(hi > lo) || steps.empty() || most < 1) return out;
    double chosen = 0;
    // Multiples of step between lo and hi, both ends included. The 1e-9 forgives division error:
    // 0.6 / 0.2 comes out just under 3 and would otherwise lose the tick at 0.6.
    auto count = [&](double step) { return std::floor(hi / step + 1e-9) - std::ceil(lo / step - 1e-9) + 1; };
    if (decimal) {
        for (int k = -4; k <= 8 && chosen == 0; ++k)
            for (double s : steps) {
                const double step = s * std::pow(10.0, k);
                if (count(step) <= most) {
                    chosen = step;
                    break;
                }
            }
    } else {
        for (double s : steps)
            if (count(s) <= most) {
                chosen = s;
                break;
            }
        // When even the last listed step is too fine, it is doubled until it fits: 3600 goes on to
        // 7200. A step longer than a finite range meets it in one multiple at most, so this ends.
        for (double s = steps.back(); chosen == 0; s *= 2)
            if (count(s) <= most) chosen = s;
    }
    if (chosen == 0) return out;
    return ticksAt(std::ceil(lo / chosen - 1e-9) * chosen, hi, chosen);
}

std::shared_ptr<DeviationPlot> DeviationPlot::create(double width, double height) {
    std::shared_ptr<DeviationPlot> p(new DeviationPlot());
    p->name = "DeviationPlot";
    p->width_ = width;
    p->height_ = height;
    // The provider is stored in the plot itself, so a shared pointer in it would keep the plot
    // alive for ever.
    std::weak_ptr<DeviationPlot> weak = p;
    p->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        nlohmann::json series = nlohmann::json::array();
        for (const auto& s : self->data_.series)
            series.push_back({{"name", s.name}, {"points", s.points.size()}});
        nlohmann::json spans = nlohmann::json::array();
        for (const auto& s : self->data_.spans)
            spans.push_back({{"label", s.label}, {"from", s.from}, {"to", s.to}});
        nlohmann::json state{{"title", self->data_.title},
                             {"xMin", self->xMin},
                             {"xMax", self->xMax},
                             {"yMin", self->yMin},
                             {"yMax", self->yMax},
                             {"xTicks", self->xTickLabels},
                             {"yTicks", self->yTickLabels},
                             {"series", series},
                             {"drawnPoints", self->drawnPoints_},
                             {"spans", spans}};
        if (self->data_.band) state["band"] = {self->data_.band->first, self->data_.band->second};
        if (self->data_.breakMark) state["breakAt"] = self->data_.breakMark->x;
        return state;
    };
    p->rebuild();
    return p;
}

void DeviationPlot::setData(PlotData data) {
    data_ = std::move(data);
    rebuild();
}

engine::Bounds DeviationPlot::plotArea() const {
    // The far edges stay at least one unit from the near ones, so a component smaller than its
    // margins still has an area: at width 60 the right edge is 51, not 46.
    return {kLeft, kTop, std::max(kLeft + 1, width_ - kRight), std::max(kTop + 1, height_ - kBottom)};
}

engine::Bounds DeviationPlot::valueArea() const {
    engine::Bounds a = plotArea();
    if (!data_.spans.empty()) a.yMin = std::min(a.yMax - 1, a.yMin + kStripHeight);
    return a;
}

// Values grow upwards while y grows downwards, so yMin lands on the bottom edge. Nothing is
// clamped here; callers clamp what must stay inside. The divisions rely on chooseRanges leaving
// each maximum above its minimum.
Point DeviationPlot::plotPoint(double x, double y) const {
    const engine::Bounds a = valueArea();
    const double fx = (x - xMin) / (xMax - xMin), fy = (y - yMin) / (yMax - yMin);
    return {a.xMin + fx * a.width(), a.yMax - fy * a.height()};
}

void DeviationPlot::chooseRanges() {
    const PlotData& d = data_;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const auto& s : d.series)
        for (const auto& p : s.points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    // Without a point the extremes are still infinite; zeros give the defaults below something to
    // work with.
    if (!std::isfinite(x0)) x0 = x1 = y0 = y1 = 0;
    xMin = d.xMin.value_or(d.xAxis == PlotData::XAxis::Time ? std::min(0.0, x0) : std::min(1.0, x0));
    xMax = d.xMax.value_or(x1);
    if (d.breakMark) xMax = std::max(xMax, d.breakMark->x);
    // A span stretches the axis no further than the last point: with data to 90, a span to 120 and
    // no xMax given, the axis ends at 90. With no point beyond xMin the span's own end counts, so
    // it ends at 120.
    for (const auto& s : d.spans) xMax = std::max(xMax, std::min(s.to, x1 > xMin ? x1 : s.to));
    if (xMax <= xMin) xMax = xMin + 1;

    // The value axis shows the band with room around it, symmetric about zero when the band is.
    double lo = std::min(0.0, y0), hi = std::max(0.0, y1);
    const bool symmetric = d.band && std::fabs(d.band->first + d.band->second) < 1e-9;
    if (symmetric) {
        // The band takes up at most three quarters of each half: a band of -3 to 3 gives an axis
        // of at least -4 to 4, and data reaching -6 widens it to -6 to 6.
        const double half = std::max({std::fabs(y0), std::fabs(y1), d.band->second * 4 / 3});
        lo = -half;
        hi = half;
    } else if (d.band) {
        lo = std::min(lo, d.band->first);
        hi = std::max(hi, d.band->second * 1.5);
    }
    if (d.yMin) lo = *d.yMin;
    if (d.yMax) hi = *d.yMax;
    if (hi <= lo) hi = lo + 1;
    const int most = std::max(3, int(valueArea().height() / 26));
    yTicks = niceTicks(lo, hi, most, true, {1, 2, 2.5, 5});
    // Widen to the ticks that frame the data, so the axis ends on a labelled value.
    if (yTicks.size() >= 2) {
        // With lo 0, hi 7.3 and a step of 2, hi becomes 8. A limit set in the data is left as it
        // is. The ticks are laid again because the wider range can hold more of them.
        const double step = yTicks[1] - yTicks[0];
        if (!d.yMin) lo = std::floor(lo / step + 1e-9) * step;
        if (!d.yMax) hi = std::ceil(hi / step - 1e-9) * step;
        // A range given with a margin (-5 to 105) keeps its ticks on the round values inside it.
        yTicks = ticksAt(std::ceil(lo / step - 1e-9) * step, hi, step);
    }
    yMin = lo;
    yMax = hi;
    const int xMost = std::max(2, int(plotArea().width() / 56));
    if (d.xAxis == PlotData::XAxis::Time)
        xTicks = niceTicks(xMin, xMax, xMost, false,
                           {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 300, 600, 900, 1800, 3600});
    else
        xTicks = niceTicks(xMin, xMax, xMost, true, {1, 2, 5});
    // A short drill can get a fractional step: 1 to 3 with room for nine ticks yields 1, 1.5, 2,
    // 2.5, 3. Questions have whole numbers, so 1, 2 and 3 are kept.
    if (d.xAxis == PlotData::XAxis::Count)
        xTicks.erase(
            std::remove_if(xTicks.begin(), xTicks.end(), [](double v) { return v != std::floor(v); }),
            xTicks.end());

    xTickLabels.clear();
    for (double v : xTicks)
        xTickLabels.push_back(d.xAxis == PlotData::XAxis::Time ? clock(v) : formatNumber(v));
    yTickLabels.clear();
    for (double v : yTicks) yTickLabels.push_back(formatNumber(roundAndTrunc(v, 3)) + d.unit);
}

void DeviationPlot::rebuild() {
    removeAll();
    drawnPoints_ = 0;
    chooseRanges();
    const PlotData& d = data_;
    const engine::Bounds a = plotArea();

    auto area = box(this, a.xMin, a.yMin, a.xMax, a.yMax, kArea);
    area->name = "plotFrame";

    // Grid at the ticks, the zero line a little stronger.
    for (double v : yTicks) {
        const double y = plotPoint(xMin, v).y;
        line(this, {a.xMin, y}, {a.xMax, y}, v == 0 ? 1.2 : 1, v == 0 ? kZero : kGrid);
    }
    for (double v : xTicks) {
        const double x = plotPoint(v, 0).x;
        if (x > a.xMin + 0.5) line(this, {x, a.yMin}, {x, a.yMax}, 1, kGrid);
    }

    if (d.band) {
        // Both edges are held within the axis, so a band reaching past a given limit ends at the
        // border of the plot.
        const double y0 = plotPoint(xMin, std::min(yMax, std::max(yMin, d.band->second))).y;
        const double y1 = plotPoint(xMin, std::max(yMin, std::min(yMax, d.band->first))).y;
        auto band = box(this, a.xMin, y0, a.xMax, y1, kBand);
        band->name = "toleranceBand";
        line(this, {a.xMin, y0}, {a.xMax, y0}, 1, kBandEdge);
        line(this, {a.xMin, y1}, {a.xMax, y1}, 1, kBandEdge);
    }

    // The phases: a strip along the top, a faint line where each one begins.
    auto strip = engine::newGroup(this);
    strip->name = "phaseStrip";
    for (const auto& s : d.spans) {
        // Cut to the axis; a span that is empty or wholly outside comes out with x1 <= x0 and is
        // skipped.
        const double x0 = plotPoint(std::max(xMin, s.from), 0).x, x1 = plotPoint(std::min(xMax, s.to), 0).x;
        if (x1 <= x0) continue;
        box(strip.get(), x0, a.yMin, x1, a.yMin + kStripHeight, s.colour);
        Color edge = s.colour;
        edge.a = 0.6f;
        if (s.from > xMin) line(this, {x0, a.yMin}, {x0, a.yMax}, 1, edge);
        if (engine::measureText("system", kStripFont, s.label).width + 6 <= x1 - x0)
            label(strip.get(), s.label, (x0 + x1) / 2, a.yMin + kStripHeight / 2, kStripFont,
                  Color::rgb(1, 1, 1), 0.5, 0.5);
    }

    // The lines, clipped to the area below the strip.
    const engine::Bounds v = valueArea();
    auto clip = engine::newContainer(this, v.width(), v.height());
    clip->anchorX = clip->anchorY = 0;
    clip->x = v.xMin;
    clip->y = v.yMin;
    clip->name = "plotClip";
    for (size_t i = 0; i < d.series.size(); ++i) {
        const auto& s = d.series[i];
        // A frame-by-frame trace has far more points than the plot has room for: keep the ends of
        // every run of equal values (so steps stay steps) and otherwise one point a unit.
        std::vector<Point> pts;
        const auto& in = s.points;
        for (size_t k = 0; k < in.size(); ++k) {
            Point q = plotPoint(in[k].x, std::max(yMin, std::min(yMax, in[k].y)));
            q = {q.x - clip->x, q.y - clip->y};
            // The end tests come first: they stop k - 1 and k + 1 from reading outside the points,
            // and they put the first point into pts before pts.back() is used. In the values 2, 2,
            // 2, 5 the second is dropped if it lies less than a unit after the first; the third
            // stays because the next one differs.
            const bool edge =
                k == 0 || k + 1 == in.size() || in[k].y != in[k - 1].y || in[k].y != in[k + 1].y;
            if (edge || q.x - pts.back().x >= 1) pts.push_back(q);
        }
        drawnPoints_ += pts.size();
        // A line needs two ends, so a lone point becomes a dash half a unit long.
        if (pts.size() == 1) pts.push_back({pts[0].x + 0.5, pts[0].y});
        if (s.dots)
            for (const auto& q : pts) {
                auto dot = engine::newCircle(clip.get(), q.x, q.y, 3.5);
                dot->setFillColor(s.colour);
                dot->setStrokeColor(Color::rgb(1, 1, 1));
                dot->setStrokeWidth(1);
                dot->name = "seriesDot";
            }
        // This hands over pts, so the dots have to be made first; the line is then moved behind
        // them.
        auto l = engine::newLine(clip.get(), std::move(pts));
        l->setStrokeWidth(2);
        l->setStrokeColor(s.colour);
        l->name = "series" + std::to_string(i + 1);
        if (s.dots) clip->toBack(l.get());
    }

    // Frame and axes over the lines.
    auto frame = engine::newRect(this, a.xMin, a.yMin, a.width(), a.height());
    frame->anchorX = frame->anchorY = 0;
    frame->setFillColor(Color::rgb(0, 0, 0, 0));
    frame->setStrokeColor(kFrame);
    frame->setStrokeWidth(1);

    for (size_t i = 0; i < yTicks.size(); ++i)
        label(this, yTickLabels[i], a.xMin - 6, plotPoint(xMin, yTicks[i]).y, kTickFont, kMuted, 1, 0.5);
    for (size_t i = 0; i < xTicks.size(); ++i) {
        const double x = plotPoint(xTicks[i], 0).x;
        line(this, {x, a.yMax}, {x, a.yMax + 4}, 1, kFrame);
        label(this, xTickLabels[i], x, a.yMax + 6, kTickFont, kMuted, 0.5, 0);
    }
    if (!d.xTitle.empty()) label(this, d.xTitle, a.xMax, height_ - 2, kTickFont, kMuted, 1, 1);
    // What the strip's colours mean, once each, for the spans too short to carry their names.
    auto key = engine::newGroup(this);
    key->name = "phaseKey";
    double kx = a.xMin;
    std::vector<std::string> shown;
    for (const auto& s : d.spans) {
        if (std::find(shown.begin(), shown.end(), s.label) != shown.end()) continue;
        shown.push_back(s.label);
        box(key.get(), kx, height_ - 11, kx + 9, height_ - 2, s.colour);
        auto t = label(key.get(), s.label, kx + 13, height_ - 6.5, kStripFont, kMuted, 0, 0.5);
        kx += 13 + t->width() + 12;
    }

    auto title = label(this, d.title, a.xMin, kTop / 2 - 2, kTitleFont, kText, 0, 0.5, "systemBold");
    title->name = "plotTitle";
    if (d.series.size() > 1) {
        double x = a.xMax;
        // Laid from the right edge leftwards, so the series are taken in reverse to read in their
        // own order. Each entry is a 16-unit line sample, 4 units of space and the name.
        for (auto it = d.series.rbegin(); it != d.series.rend(); ++it) {
            auto t = label(this, it->name, x, kTop / 2 - 2, kTickFont, kText, 1, 0.5);
            x -= t->width() + 4;
            line(this, {x - 16, kTop / 2 - 2}, {x, kTop / 2 - 2}, 2.5, it->colour);
            x -= 16 + 12;
        }
    }

    // chooseRanges extends the axis to the right for a break but not to the left, so one before
    // xMin is not drawn.
    if (d.breakMark && d.breakMark->x >= xMin && d.breakMark->x <= xMax) {
        auto mark = engine::newGroup(this);
        mark->name = "breakMarker";
        const Point p = plotPoint(d.breakMark->x, std::max(yMin, std::min(yMax, d.breakMark->y)));
        line(mark.get(), {p.x, v.yMin}, {p.x, a.yMax}, 1.5, kBreak);
        auto dot = engine::newCircle(mark.get(), p.x, p.y, 4.5);
        dot->setFillColor(kBreak);
        dot->setStrokeColor(Color::rgb(1, 1, 1));
        dot->setStrokeWidth(1.5);
        // The label beside the line, on the side with room, on a white card so the grid does not cross it.
        const double w = engine::measureText("system", kTickFont, d.breakMark->label).width;
        // Six units of gap, the text and four of margin must fit before the right edge. With that
        // edge at 386 and a text 40 wide, a break at 340 would need 390, so the label goes left
        // and starts at 294.
        const bool left = p.x + 6 + w + 4 > a.xMax;
        const double lx = left ? p.x - 6 - w : p.x + 6, ly = v.yMin + 4;
        auto card = engine::newRoundedRect(mark.get(), lx - 3, ly - 1, w + 6, kTickFont + 5, 3);
        card->anchorX = card->anchorY = 0;
        card->setFillColor(Color::rgb(1, 1, 1, 0.92));
        card->setStrokeColor(kBreak);
        card->setStrokeWidth(1);
        label(mark.get(), d.breakMark->label, lx, ly + 1.5, kTickFont, kBreak, 0, 0);
    }
}

}  // namespace app
