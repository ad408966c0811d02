#include "UIComponents/DMEAircraftLabels.h"

#include <algorithm>
#include <cmath>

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

    // Near an edge of the sky the values are still read whole: a label stops at the edge of the
    // screen, or of the panel.
    const double skyLeft = std::max(screen_.left, leftEdge_);
    auto keepAcross = [&](engine::Text& label) {
        const double hw = label.width() / 2;
        if (screen_.right() - skyLeft > 2 * hw)
            label.x = setToWithinLimits(label.x, skyLeft + hw, screen_.right() - hw);
    };

    altitude_->anchorY = 0.5;
    altitude_->x = xa;
    altitude_->y = std::max(ya - ah, screen_.top + altitude_->height() / 2);
    keepAcross(*altitude_);

    slantRange_->anchorY = 0.5;
    slantRange_->x = xa < xs ? xa + 0.75 * aw : xa - 0.75 * aw;
    slantRange_->y = ya + (groundY_ - ya) / 2;
    keepAcross(*slantRange_);

    groundDistance_->x = (xa + xs) / 2;
    const double crowdedBelow = dme::stationWidth + 0.75 * groundDistance_->width();
    if (std::abs(xs - xa) < crowdedBelow) {
        // Too close to the station to fit beside it on the ground: above its roof, on the sky.
        groundDistance_->anchorY = 1;
        groundDistance_->y = groundY_ - dme::stationHeight / 2;
        groundDistance_->setColor(kLabelDark);
        groundDistanceOnGround_ = false;
    } else {
        groundDistance_->anchorY = 0;
        groundDistance_->y = groundY_;
        groundDistance_->setColor(kLabelOnGround);
        groundDistanceOnGround_ = true;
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
