/*
 * Turns a set of tracks, stations and fixes given in feet into a scaled drawing, built from
 * nothing whenever the data is replaced. A rebuild first measures the data to set the scale and
 * the centre, which toLocal then uses for every place it draws, so that step must come first. Map
 * layers go into a clipped container from the ground up to the fixes, later ones over earlier
 * ones; the north arrow and scale bar stand outside it, on top. The counts and scale text left
 * behind by the last rebuild feed the getters and the state report.
 */
#include "UIComponents/TrackMap.h"

#include <algorithm>
#include <cmath>

#include "globals.h"

namespace app {

using engine::Color;
using engine::Point;

namespace {

constexpr double kFeetPerNM = 6076.1155;
const Color kGround = Color::rgb(0.93, 0.95, 0.91);
const Color kGrid = Color::rgb(0.84, 0.87, 0.82);
const Color kIdeal = Color::rgb(0.22, 0.66, 0.3, 0.42);
const Color kFlown = Color::rgb(0.08, 0.24, 0.62);
const Color kBreak = Color::rgb(0.85, 0.12, 0.1);
const Color kInk = Color::rgb(0.2, 0.22, 0.25);

engine::LinePtr polyline(engine::Group* parent, std::vector<Point> pts, double width, Color colour) {
    auto l = engine::newLine(parent, std::move(pts));
    l->setStrokeWidth(width);
    l->setStrokeColor(colour);
    return l;
}

}  // namespace

std::shared_ptr<TrackMap> TrackMap::create(double width, double height) {
    std::shared_ptr<TrackMap> m(new TrackMap());
    m->name = "TrackMap";
    m->width_ = width;
    m->height_ = height;
    // The object holds this callback itself, so a shared pointer captured here would keep the map
    // alive for good.
    std::weak_ptr<TrackMap> weak = m;
    m->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{
            {"flownPoints", self->data_.flown.size()}, {"drawnPoints", self->drawn_},
            {"idealPoints", self->data_.ideal.size()}, {"stations", self->data_.stations.size()},
            {"fixes", self->data_.fixes.size()},       {"scale", self->scaleText_},
            {"unitsPerNM", self->scale_ * kFeetPerNM}};
    };
    // Needs the size set above; with no data yet it draws an empty map with grid and scale bar.
    m->rebuild();
    return m;
}

void TrackMap::setData(TrackData data) {
    data_ = std::move(data);
    rebuild();
}

// The centre of the data lands in the middle of the box. Neither axis is flipped, since y grows
// southward in the data and downward on the screen. At 0.02 units per foot, a place 1000 ft east
// of the centre lies 20 units right of the middle.
Point TrackMap::toLocal(Point f) const {
    return {width_ / 2 + (f.x - centreFeet_.x) * scale_, height_ / 2 + (f.y - centreFeet_.y) * scale_};
}

void TrackMap::rebuild() {
    removeAll();
    const TrackData& d = data_;

    // One scale for both axes that fits everything with a margin.
    engine::Bounds b;
    for (const auto& p : d.flown) b.add(p);
    for (const auto& p : d.ideal) b.add(p);
    for (const auto& s : d.stations) b.add(s.position);
    for (const auto& f : d.fixes) {
        b.add(f.truth);
        b.add(f.tap);
    }
    if (d.runway) {
        b.add(d.runway->first);
        b.add(d.runway->second);
    }
    // With nothing to fit, the map shows two miles by two about the origin.
    if (b.empty()) b = {-kFeetPerNM, -kFeetPerNM, kFeetPerNM, kFeetPerNM};
    // The floor of 1000 ft keeps a single point, or a track running straight along one axis, from
    // giving a zero span to divide by.
    const double spanX = std::max(b.width(), 1000.0), spanY = std::max(b.height(), 1000.0);
    // The tighter axis decides. A 452 x 352 box leaves 400 x 300 inside the margins; a span of
    // 20000 x 10000 ft gives 0.02 and 0.03, so 0.02 is used. Both sides must exceed twice kMargin
    // for the scale to be positive.
    scale_ = std::min((width_ - 2 * kMargin) / spanX, (height_ - 2 * kMargin) / spanY);
    centreFeet_ = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};

    auto clip = engine::newContainer(this, width_, height_);
    clip->anchorX = clip->anchorY = 0;
    clip->name = "trackClip";
    auto ground = engine::newRoundedRect(clip.get(), 0, 0, width_, height_, 6);
    ground->anchorX = ground->anchorY = 0;
    ground->setFillColor(kGround);

    // A grid of whole miles (or tenths, when the map is small).
    const double unitsPerNM = scale_ * kFeetPerNM;
    double gridNM = 1;
    // Takes the first step whose lines stand at least 40 units apart, or 5 if none does. At 0.02
    // units per foot a mile is about 121.5 units: 0.2 gives 24, 0.5 gives 61, so the grid is half
    // a mile.
    for (double g : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0}) {
        gridNM = g;
        if (g * unitsPerNM >= 40) break;
    }
    const double gridFeet = gridNM * kFeetPerNM;
    // The inverse of toLocal for the box's corners, so the grid also fills the margins.
    const Point topLeft{centreFeet_.x - width_ / 2 / scale_, centreFeet_.y - height_ / 2 / scale_};
    const Point bottomRight{centreFeet_.x + width_ / 2 / scale_, centreFeet_.y + height_ / 2 / scale_};
    // Starts at the first multiple of the step inside the left edge, which ties the lines to the
    // data's origin and not to the box.
    for (double x = std::ceil(topLeft.x / gridFeet) * gridFeet; x <= bottomRight.x; x += gridFeet)
        polyline(clip.get(), {{toLocal({x, 0}).x, 0}, {toLocal({x, 0}).x, height_}}, 1, kGrid);
    for (double y = std::ceil(topLeft.y / gridFeet) * gridFeet; y <= bottomRight.y; y += gridFeet)
        polyline(clip.get(), {{0, toLocal({0, y}).y}, {width_, toLocal({0, y}).y}}, 1, kGrid);

    if (d.runway) {
        const Point a = toLocal(d.runway->first), c = toLocal(d.runway->second);
        // Drawn 150 ft wide to scale, but at least 4 units so that it stays visible on a large
        // map.
        auto rwy = polyline(clip.get(), {a, c}, std::max(4.0, 150 * scale_), Color::rgb(0.38, 0.4, 0.43));
        rwy->name = "runway";
    }
    if (d.ideal.size() >= 2) {
        std::vector<Point> pts;
        for (const auto& p : d.ideal) pts.push_back(toLocal(p));
        polyline(clip.get(), std::move(pts), 8, kIdeal)->name = "idealTrack";
    }
    for (const auto& s : d.stations) {
        const Point p = toLocal(s.position);
        const bool vor = s.kind == TrackStation::Kind::VOR;
        auto img = engine::newImage(clip.get(), vor ? "images/VORSymbol.png" : "images/NDBSymbol.png",
                                    vor ? 20 : 28, vor ? 20 : 28);
        img->x = p.x;
        img->y = p.y;
        img->name = "station";
    }

    // The flown track, without the points that fall within a unit of the one before.
    std::vector<Point> flown;
    for (const auto& f : d.flown) {
        const Point p = toLocal(f);
        // Distance is measured from the last point kept, so slow movement still adds up: points at
        // 0, 0.6 and 1.2 units keep 0 and 1.2. The last point is kept however close, so the track
        // ends where the flight did; that test compares addresses and needs f to be a reference.
        if (!flown.empty() && std::hypot(p.x - flown.back().x, p.y - flown.back().y) < 1 &&
            &f != &d.flown.back())
            continue;
        flown.push_back(p);
    }
    drawn_ = flown.size();
    // Passed as a copy, because the start and end marks below still read the points.
    if (flown.size() >= 2) polyline(clip.get(), flown, 2.5, kFlown)->name = "flownTrack";
    if (!flown.empty()) {
        auto start = engine::newCircle(clip.get(), flown.front().x, flown.front().y, 4.5);
        start->setFillColor(Color::rgb(1, 1, 1));
        start->setStrokeColor(kFlown);
        start->setStrokeWidth(2);
        start->name = "trackStart";
        // Smaller than the start ring, so both show when they fall on the same spot.
        auto end = engine::newCircle(clip.get(), flown.back().x, flown.back().y, 3.5);
        end->setFillColor(kFlown);
        end->name = "trackEnd";
    }
    if (d.breakAt) {
        const Point p = toLocal(*d.breakAt);
        auto mark = engine::newCircle(clip.get(), p.x, p.y, 5.5);
        mark->setFillColor(kBreak);
        mark->setStrokeColor(Color::rgb(1, 1, 1));
        mark->setStrokeWidth(1.5);
        mark->name = "trackBreak";
    }

    // Each fix: the band about the truth, the line to the tap, the tap's cross and the aircraft's dot
    // with the question's number.
    for (size_t i = 0; i < d.fixes.size(); ++i) {
        const auto& f = d.fixes[i];
        const Point t = toLocal(f.truth), p = toLocal(f.tap);
        const Color c = f.right ? Color::rgb(0.09, 0.48, 0.2) : kBreak;
        if (d.fixBand > 0) {
            // The band's radius is in feet and scales with the map, unlike the fixed-size marks.
            auto band = engine::newCircle(clip.get(), t.x, t.y, d.fixBand * scale_);
            band->setFillColor(Color::rgb(c.r, c.g, c.b, 0.08));
            band->setStrokeColor(Color::rgb(c.r, c.g, c.b, 0.35));
            band->setStrokeWidth(1);
        }
        // Goes in before the cross and the dot, which cover its ends.
        polyline(clip.get(), {t, p}, 1.5, c);
        polyline(clip.get(), {{p.x - 4, p.y - 4}, {p.x + 4, p.y + 4}}, 2, kInk);
        polyline(clip.get(), {{p.x - 4, p.y + 4}, {p.x + 4, p.y - 4}}, 2, kInk)->name = "fixTap";
        auto dot = engine::newCircle(clip.get(), t.x, t.y, 6);
        dot->setFillColor(c);
        dot->setStrokeColor(Color::rgb(1, 1, 1));
        dot->setStrokeWidth(1.5);
        dot->name = "fixTruth";
        auto n = engine::newText(clip.get(), std::to_string(i + 1), t.x, t.y, "systemBold", 8);
        n->setColor(Color::rgb(1, 1, 1));
    }

    // North arrow and scale bar.
    auto north = engine::newPolygon(this, width_ - 16, 22, {{0, -9}, {6, 6}, {0, 2}, {-6, 6}});
    north->setFillColor(kInk);
    north->name = "northArrow";
    auto n = engine::newText(this, "N", width_ - 16, 6, "systemBold", 10);
    n->setColor(kInk);
    // The bar starts as one grid step and is halved while it is wider than 35% of the box. At
    // 121.5 units per mile, half a mile is 61 units; in a box 160 wide the limit is 56, so the bar
    // becomes 0.25 NM, about 30 units.
    double barNM = gridNM;
    while (barNM * unitsPerNM > width_ * 0.35 && barNM > 0.1) barNM /= 2;
    const double barLen = barNM * unitsPerNM;
    const double bx = 12, by = height_ - 12;
    polyline(this, {{bx, by - 4}, {bx, by}, {bx + barLen, by}, {bx + barLen, by - 4}}, 1.5, kInk)->name =
        "scaleBar";
    scaleText_ = formatNumber(roundAndTrunc(barNM, 2)) + " NM";
    auto t = engine::newText(this, scaleText_, bx + barLen + 6, by - 2, "system", 10);
    t->anchorX = 0;
    t->setColor(kInk);
}

}  // namespace app
