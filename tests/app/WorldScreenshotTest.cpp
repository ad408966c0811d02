// Renders a small world (grid map, tinted and plain stations, sectors at OBS 30, the aircraft at
// heading 45 with a curved contrail) so that its look can be checked by eye, and checks a few pixels
// that any correct rendering must have.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "UIComponents/Airplane.h"
#include "UIComponents/Navstation.h"
#include "WorldFixture.h"
#include "engine/Platform.h"

namespace {

using world_test::WorldTest;
using WorldScreenshotTest = WorldTest;

TEST_F(WorldScreenshotTest, FixtureMapLooksRight) {
    auto grid = app::MapArea::create(1000, 800, 150.0, {.drawGrid = true});
    auto vp = app::Viewport::create(grid, 700, 440);
    vp->x = 375;
    vp->y = 240;
    app.stage().insert(vp);

    auto nav1 = app::Navstation::create({.id = "Nav1"});
    auto nav2 = app::Navstation::create({.VORTint = engine::Color::rgb(0, 0.4, 0.4, 1),
                                         .NDBTint = engine::Color::rgb(0, 0.8, 0.8, 1),
                                         .id = "Nav2"});
    auto ndb1 = app::Navstation::create({.navaidType = "NDB", .id = "ndbPlain"});
    auto ndb2 = app::Navstation::create({.navaidType = "NDB",
                                         .VORTint = engine::Color::rgb(0, 0.4, 0.4, 1),
                                         .NDBTint = engine::Color::rgb(0, 0.8, 0.8, 1),
                                         .id = "ndbTinted"});
    for (auto& s : {nav1, nav2, ndb1, ndb2}) grid->insert(s);
    nav1->moveTo(300, 250);
    nav2->moveTo(700, 520);
    ndb1->moveTo(250, 560);
    ndb2->moveTo(780, 230);
    nav1->setOBS(30);
    nav2->setOBS(30);

    auto plane = app::Airplane::create();
    grid->insert(plane->topDownSprite);
    // A right-hand turn from heading 270 through north to 45, drawn as the trail of a circle.
    const double cx = 560, cy = 380, r = 200;
    for (int deg = 90; deg <= 225; ++deg) {
        const double a = engine::toRadians(deg);
        plane->moveTo(cx + r * std::cos(a), cy + r * std::sin(a));
        grid->contrail->addPoint(plane->getLateralXY().x, plane->getLateralXY().y);
    }
    plane->setHDG(45);
    vp->centerCanvasAtPoint(520, 400);

    const std::string path = std::string(SKELMIR_BINARY_DIR) + "/world-fixture.png";
    std::filesystem::remove(path);
    if (!app.screenshot(path)) GTEST_SKIP() << "rendering is not available";
    EXPECT_TRUE(std::filesystem::exists(path));

    platform::Pixels px;
    ASSERT_TRUE(app.platform().render(app.runtime(), px));
    // 2 pixels per unit. Map (825, 375), in a grid cell away from everything, shows at (680, 215).
    auto at = [&](double x, double y) {
        const uint8_t* p = &px.rgba[(size_t(y * 2) * px.width + size_t(x * 2)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto bg = at(680, 215);
    EXPECT_NEAR(bg[0], 0.78 * 255, 6);
    EXPECT_NEAR(bg[1], 0.78 * 255, 6);
    EXPECT_NEAR(bg[2], 0.86 * 255, 6);

    // Zoomed out at the map's corner: the border frames the map and the clamp keeps the window covered.
    vp->scaleTo(0.5);
    vp->centerCanvasAtPoint(0, 0);
    EXPECT_TRUE(app.screenshot(std::string(SKELMIR_BINARY_DIR) + "/world-fixture-zoomed.png"));
}

}  // namespace
