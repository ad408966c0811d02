#pragma once
// Small worlds for the map, aircraft, station and viewport tests: a fresh headless app with a map whose
// `bg` is 1000 x 800, either straight on the stage (map units = content units) or seen through a
// viewport window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/Viewport.h"

namespace world_test {

class WorldTest : public ::testing::Test {
   protected:
    static constexpr double kMapW = 1000, kMapH = 800;

    testing_support::TestApp app;
    std::shared_ptr<app::MapArea> map = app::MapArea::create(kMapW, kMapH);

    // The map at the stage's origin, so that map and content coordinates agree.
    void putMapOnStage() { app.stage().insert(map); }

    // The map inside a viewport window of w x h centred on the content area.
    std::shared_ptr<app::Viewport> putMapInViewport(double w = 400, double h = 300) {
        auto vp = app::Viewport::create(map, w, h);
        vp->x = app.runtime().display().contentCenterX();
        vp->y = app.runtime().display().contentCenterY();
        app.stage().insert(vp);
        return vp;
    }

    // Diagnostics printed since the last call.
    std::vector<std::string> prints() {
        std::vector<std::string> out;
        for (const auto& e : app.platform().takeLog())
            if (e.kind == "print") out.push_back(e.text);
        return out;
    }

    void down(double x, double y, int id = 0) { app.touch(engine::TouchPhase::Began, id, x, y); }
    void move(double x, double y, int id = 0) { app.touch(engine::TouchPhase::Moved, id, x, y); }
    void up(double x, double y, int id = 0) { app.touch(engine::TouchPhase::Ended, id, x, y); }
};

}  // namespace world_test
