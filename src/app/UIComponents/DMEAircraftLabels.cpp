#include "UIComponents/DMEAircraftLabels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "UIComponents/DMEAircraft.h"
#include "globals.h"

namespace app {

namespace {

const engine::Color kLabelDark = engine::Color::rgb(0, 0, 0);
const engine::Color kLabelOnGround = engine::Color::rgb(1, 1, 1);

}  // namespace

std::shared_ptr<DMEAircraftLabels> DMEAircraftLabels::create(double groundY, const VisibleScreen& screen) {
    auto labels = std::make_shared<DMEAircraftLabels>();
    labels->name = "aircraftLabels";
    labels->groundY_ = groundY;
    labels->screen_ = screen;
    auto make = [&](const char* name) {
        auto t = engine::newText(labels.get(), "", 0, 0, "system", kFontSize);
        t->name = name;
        t->setColor(kLabelDark);
        return t;
    };
    // Each label sits on a thin halo of its own text in the opposite tone, so that it stays legible
    // where it crosses the triangle, the aircraft or the station.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            auto halo = engine::newText(labels.get(), "", 0, 0, "system", kFontSize);
            halo->name = "labelHalo";
            labels->halos_[i][k] = halo;
        }
    labels->altitude_ = make("altitudeLabel");
    labels->slantRange_ = make("slantRangeLabel");
    labels->groundDistance_ = make("groundDistanceLabel");
    std::weak_ptr<DMEAircraftLabels> weak = labels;
    labels->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"groundDistanceOnGround", self->groundDistanceOnGround_}};
    };
    return labels;
}

namespace {

struct Box {
    double x0, y0, x1, y1;
    double overlap(const Box& o) const {
        const double w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

Box around(double cx, double cy, double w, double h) {
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

}  // namespace

void DMEAircraftLabels::update(const std::optional<DMEDistances>& d, const engine::DisplayObject* aircraft,
                               const engine::DisplayObject* station) {
    if (d) {
        altitude_->setText(dme::altitudeText(d->altitude));
        slantRange_->setText(dme::slantRangeText(d->slantRange));
        groundDistance_->setText(dme::groundDistanceText(d->groundDistance));
    }
    if (!aircraft || !station) return;
    const double xa = aircraft->x, ya = aircraft->y, xs = station->x;
    const double aw = DMEAircraft::kWidth, ah = DMEAircraft::kHeight;
    const double sw = dme::stationWidth, sh = dme::stationHeight;

    // Each label takes the first of its places (in the order it reads best) that keeps it whole on the
    // sky beside the panel (or on the ground) and clear of the aircraft, the station and the labels
    // placed before it; where none is clear, the one least covered.
    const double skyLeft = std::max(screen_.left, leftEdge_);
    const double gap = 3;
    std::vector<Box> taken{around(xa, ya, aw, ah), around(xs, groundY_, sw, sh)};
    auto place = [&](engine::Text& label, const std::vector<engine::Point>& centres) {
        const double w = label.width(), h = label.height();
        engine::Point best{};
        double bestCover = -1;
        for (engine::Point c : centres) {
            // Kept whole on the screen, and right of the panel.
            if (screen_.right() - skyLeft > w)
                c.x = setToWithinLimits(c.x, skyLeft + w / 2, screen_.right() - w / 2);
            c.y = setToWithinLimits(c.y, screen_.top + h / 2, screen_.bottom() - h / 2);
            const Box box = around(c.x, c.y, w + 2 * gap, h);
            double cover = 0;
            for (const Box& t : taken) cover += t.overlap(box);
            if (bestCover < 0 || cover < bestCover) {
                best = c;
                bestCover = cover;
            }
            if (cover == 0) break;
        }
        label.anchorX = label.anchorY = 0.5;
        label.x = best.x;
        label.y = best.y;
        taken.push_back(around(best.x, best.y, w, h));
    };

    // The height: above the aircraft, else beside it, else below it.
    {
        const double w = altitude_->width(), h = altitude_->height();
        const double side = aw / 2 + w / 2 + gap;
        place(*altitude_, {{xa, ya - ah},
                           {xa, ya - ah / 2 - h / 2 - gap},
                           {xa + side, ya},
                           {xa - side, ya},
                           {xa + side, ya - ah / 2},
                           {xa - side, ya - ah / 2},
                           {xa, ya + ah / 2 + h / 2 + gap}});
    }
    // The slant range: beside the aircraft on the station's side, halfway down, else higher or lower,
    // else on the other side.
    {
        const double toward = xa < xs ? 1 : -1;
        std::vector<engine::Point> at;
        for (double side : {toward, -toward})
            for (double f : {0.5, 0.35, 0.65, 0.2, 0.8, 0.05})
                at.push_back({xa + side * 0.75 * aw, ya + (groundY_ - ya) * f});
        // Low over the ground there is no room below: beside the aircraft, further out.
        const double w = slantRange_->width();
        for (double side : {toward, -toward}) at.push_back({xa + side * (aw / 2 + w / 2 + gap), ya - ah});
        place(*slantRange_, at);
    }
    // The ground distance: on the ground halfway along the triangle's flat side (or just clear of the
    // station), else above the station's roof, else on the ground beside the station.
    {
        const double w = groundDistance_->width(), h = groundDistance_->height();
        const double below = groundY_ + h / 2, roof = groundY_ - sh / 2 - h / 2;
        const double beside = sw / 2 + w / 2 + gap;
        const double crowdedBelow = sw + 0.75 * w;
        const double towards = xa < xs ? -1 : 1;  // the aircraft's side of the station
        std::vector<engine::Point> at;
        if (std::abs(xs - xa) >= crowdedBelow) {
            // Far out: halfway, or moved out along the ground until it clears the station.
            at.push_back({(xa + xs) / 2, below});
            at.push_back({xs + towards * beside, below});
        }
        at.push_back({(xa + xs) / 2, roof});
        at.push_back({xs, roof});
        at.push_back({xs + towards * beside, below});
        at.push_back({xs - towards * beside, below});
        // The aircraft low on the ground beside the station: out beyond it, or higher on the sky.
        const double pastAircraft = aw / 2 + w / 2 + gap;
        at.push_back({xa + towards * pastAircraft, below});
        at.push_back({xa - towards * pastAircraft, below});
        for (int k = 1; k <= 3; ++k) at.push_back({(xa + xs) / 2, roof - k * (h + gap)});
        at.push_back({xs, roof - h});
        place(*groundDistance_, at);
        groundDistanceOnGround_ = groundDistance_->y > groundY_;
        groundDistance_->setColor(groundDistanceOnGround_ ? kLabelOnGround : kLabelDark);
    }
    altitude_->touchVersion();
    slantRange_->touchVersion();
    groundDistance_->touchVersion();
    placeHalos();
}

void DMEAircraftLabels::placeHalos() {
    static const double offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const engine::Text* labels[3] = {altitude_.get(), slantRange_.get(), groundDistance_.get()};
    for (int i = 0; i < 3; ++i) {
        const engine::Text& l = *labels[i];
        const bool dark = l.color() == kLabelDark;
        for (int k = 0; k < 4; ++k) {
            engine::Text& h = *halos_[i][k];
            h.setText(l.text());
            h.anchorX = l.anchorX;
            h.anchorY = l.anchorY;
            h.x = l.x + offsets[k][0];
            h.y = l.y + offsets[k][1];
            h.setColor(dark ? engine::Color::rgb(1, 1, 1, 0.55) : engine::Color::rgb(0.2, 0.12, 0.05, 0.6));
            h.touchVersion();
        }
    }
}

}  // namespace app
