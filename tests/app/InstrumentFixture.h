#pragma once
// Small cockpit for the instrument tests: a fresh headless app, a fake station at the map origin, an
// aircraft made of two plain images (top-down and profile) and helpers that move a finger around a
// centre at a given compass direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/NavStationLike.h"
#include "engine/Runtime.h"

namespace instrument_test {

class FakeStation : public app::NavStationLike {
   public:
    engine::Point position{0, 0};
    std::string type = "unset";
    std::vector<double> obsCalls;
    double localizerCourse = 0;
    engine::Point stationPosition() const override { return position; }
    void setType(const std::string& t) override { type = t; }
    void setOBS(double degrees) override { obsCalls.push_back(degrees); }
    double LocalizerCRS() const override { return localizerCourse; }
};

// Point at `distance` from `centre` in the compass direction `deg` (clockwise from straight up). Half a
// degree is added so that rounding the angle down gives exactly `deg`.
inline engine::Point compassPoint(engine::Point centre, double deg, double distance) {
    double r = engine::toRadians(deg + 0.5);
    return {centre.x + distance * std::sin(r), centre.y - distance * std::cos(r)};
}

// A rotation compared as a direction: 350 and -10 are the same.
inline double norm360(double deg) {
    double r = std::fmod(deg, 360);
    if (r < 0) r += 360;
    if (r >= 359.9999) r = 0;
    return r;
}

// The aircraft as the instruments see it: two plain sprites, the heading read from the top-down one.
inline app::NavAircraft navAircraft(const engine::ImagePtr& topDown, const engine::ImagePtr& profile) {
    app::NavAircraft a;
    a.topDownSprite = topDown;
    a.profileSprite = profile;
    std::weak_ptr<engine::Image> w = topDown;
    a.getHDG = [w] {
        auto s = w.lock();
        return s ? s->rotation : 0.0;
    };
    return a;
}

class InstrumentTest : public ::testing::Test {
   protected:
    testing_support::TestApp app;
    std::shared_ptr<FakeStation> station = std::make_shared<FakeStation>();
    engine::GroupPtr map = engine::newGroup(&app.stage());
    engine::ImagePtr topDown = engine::newImage(map.get(), "images/airplane.png", 65, 65);
    engine::ImagePtr profile = engine::newImage(map.get(), "images/airplane.png", 65, 65);
    engine::ImagePtr antenna = engine::newImage(map.get(), "images/HSIGSDot.png", 10, 10);

    app::NavAircraft aircraft() { return navAircraft(topDown, profile); }

    // The aircraft on radial `radial` of the station (bearing from the station), 1000 units out; exactly
    // on the cardinal radials, half a degree clockwise of the others.
    void putOnRadial(double radial, double distance = 1000) {
        engine::Point p = compassPoint(station->position, radial, distance);
        const engine::Point s = station->position;
        if (radial == 0) p = {s.x, s.y - distance};
        if (radial == 90) p = {s.x + distance, s.y};
        if (radial == 180) p = {s.x, s.y + distance};
        if (radial == 270) p = {s.x - distance, s.y};
        topDown->x = p.x;
        topDown->y = p.y;
    }

    // The display centred on the content area, at scale 1, on the stage.
    std::shared_ptr<app::NavDisplay> makeDisplay(int face = 1, app::NavDisplay::Options options = {}) {
        auto d = app::NavDisplay::create(aircraft(), station, face, "1", options);
        d->x = 375;
        d->y = 240;
        app.stage().insert(d);
        return d;
    }

    std::vector<std::string> prints() {
        std::vector<std::string> out;
        for (const auto& e : app.platform().takeLog())
            if (e.kind == "print") out.push_back(e.text);
        return out;
    }

    void down(engine::Point p, int id = 0) { app.touch(engine::TouchPhase::Began, id, p.x, p.y); }
    void move(engine::Point p, int id = 0) { app.touch(engine::TouchPhase::Moved, id, p.x, p.y); }
    void up(engine::Point p, int id = 0) { app.touch(engine::TouchPhase::Ended, id, p.x, p.y); }

    // A finger put down at compass direction `from` around `centre` and turned by `turn` degrees
    // (positive clockwise) in steps of at most 10 degrees, then lifted.
    void turnFinger(engine::Point centre, double radius, double from, double turn, int id = 0) {
        down(compassPoint(centre, from, radius), id);
        int steps = std::max(1, int(std::ceil(std::fabs(turn) / 10)));
        for (int i = 1; i <= steps; ++i) move(compassPoint(centre, from + turn * i / steps, radius), id);
        up(compassPoint(centre, from + turn, radius), id);
    }
};

}  // namespace instrument_test
