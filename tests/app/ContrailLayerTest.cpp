/*
 * Checks how a trail of positions is kept as polylines and how the map that carries such a trail
 * is put together. The trail tests create a new layer, feed it positions through addPoint and read
 * back the polylines, their points and the child count. What addPoint adds depends on the last
 * point the layer remembers, and reset leaves that point in place, so the order of calls matters.
 * The map tests build a 1000 by 800 MapArea and inspect its grid lines and the stacking of its
 * children.
 */
#include <gtest/gtest.h>

#include "UIComponents/ContrailLayer.h"
#include "UIComponents/MapArea.h"
#include "WorldFixture.h"

namespace {

using world_test::WorldTest;
using ContrailTest = WorldTest;

TEST_F(ContrailTest, FirstPointStartsOnePolylineHoldingIt) {
    auto trail = app::ContrailLayer::create();
    trail->addPoint(100, 200);
    // The size checks are fatal because the lines after them index into the lists.
    ASSERT_EQ(trail->polylines().size(), 1u);
    const auto& pts = trail->polylines()[0]->points();
    // A one-unit stub to start with, then the point itself.
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_DOUBLE_EQ(pts[0].x, 100);
    EXPECT_DOUBLE_EQ(pts[0].y, 200);
    EXPECT_DOUBLE_EQ(pts[1].y, 201);
    EXPECT_DOUBLE_EQ(pts.back().x, 100);
    EXPECT_DOUBLE_EQ(pts.back().y, 200);
    EXPECT_EQ(trail->numChildren(), 1u);
    EXPECT_DOUBLE_EQ(trail->polylines()[0]->strokeWidth(), 5);
}

TEST_F(ContrailTest, GapRuleIsPerAxisAndStrictlyAbove50) {
    struct Case {
        double dx, dy;
        bool newPolyline;
    };
    // A jump of exactly 50 still extends the polyline. The start (500, 400) and the whole-number
    // jumps are exact in a double, so 550 - 500 is 50 with no rounding to tip the comparison.
    const Case cases[] = {
        {50, 0, false},
        {50.01, 0, true},
        {-50, 0, false},
        {-50.01, 0, true},
        {0, 50, false},
        {0, 50.01, true},
        {0, -50.01, true},
        {40, 40, false},  // 56.6 diagonally, but under 50 along each
                          // axis
        {50, 50, false},
        {30, -50.01, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jump " << c.dx << ", " << c.dy);
        auto trail = app::ContrailLayer::create();
        trail->addPoint(500, 400);
        trail->addPoint(500 + c.dx, 400 + c.dy);
        EXPECT_EQ(trail->polylines().size(), c.newPolyline ? 2u : 1u);
        // Holds on both paths: whether the jump extended the old polyline or opened a new one, the
        // newest must end at the position just passed in.
        EXPECT_EQ(trail->polylines().back()->points().back().x, 500 + c.dx);
        EXPECT_EQ(trail->polylines().back()->points().back().y, 400 + c.dy);
    }
}

TEST_F(ContrailTest, RepeatedPointsAddNothingAndFlightStepsExtendTheNewest) {
    auto trail = app::ContrailLayer::create();
    trail->addPoint(10, 10);
    const size_t first = trail->polylines()[0]->numPoints();
    trail->addPoint(10, 10);
    trail->addPoint(10, 10);
    EXPECT_EQ(trail->polylines()[0]->numPoints(), first);
    // Each step is 0.08 along x, far below the gap limit but different from the point before, so
    // it adds one point. The hundred steps end at x = 18 in the same polyline.
    for (int i = 1; i <= 100; ++i) trail->addPoint(10 + 0.08 * i, 10);
    EXPECT_EQ(trail->polylines().size(), 1u);
    EXPECT_EQ(trail->polylines()[0]->numPoints(), first + 100);
}

TEST_F(ContrailTest, ResetClearsTheDisplayAndTheNextPointStartsExactlyOnePolyline) {
    auto trail = app::ContrailLayer::create();
    trail->addPoint(10, 10);
    trail->addPoint(200, 10);  // a gap: two polylines
    ASSERT_EQ(trail->numChildren(), 2u);
    trail->reset();
    EXPECT_EQ(trail->numChildren(), 0u);
    EXPECT_TRUE(trail->polylines().empty());
    ASSERT_TRUE(trail->lastPoint().has_value());  // survives the reset

    // Same place as the last point: a single one-unit stub.
    trail->addPoint(200, 10);
    // Two points here, against three for a layer's very first point: the position equals the
    // remembered one, so nothing is added after the stub.
    ASSERT_EQ(trail->polylines().size(), 1u);
    EXPECT_EQ(trail->polylines()[0]->numPoints(), 2u);

    // Far from it: still exactly one new polyline.
    trail->reset();
    // The jump from (200, 10) is 700 across and 690 down, a gap on both axes. The empty display
    // and the gap each call for a new polyline, and together they must still yield just one.
    trail->addPoint(900, 700);
    EXPECT_EQ(trail->polylines().size(), 1u);
    EXPECT_EQ(trail->numChildren(), 1u);
}

TEST_F(ContrailTest, MapAreaChildrenAndGridLines) {
    struct Case {
        double spacing;
        bool drawGrid;
        bool hasSpacing;
        // Horizontal lines are counted down the height of 800, vertical ones across the width of
        // 1000. A spacing of 200 gives 800 / 200 + 1 = 5 and 1000 / 200 + 1 = 6.
        size_t horizontal, vertical;
    };
    const Case cases[] = {
        {300, true, true, 3, 4},   // 0, 300, 600 | 0, 300, 600, 900: the last cells are narrower
        {200, true, true, 5, 6},   // whole multiples: lines on the far edges too
        {200, false, true, 0, 0},  // no grid unless asked for
        {0, true, false, 0, 0},    // asked for but no spacing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " drawGrid " << c.drawGrid);
        auto m =
            app::MapArea::create(1000, 800, c.hasSpacing ? std::optional<double>(c.spacing) : std::nullopt,
                                 {.drawGrid = c.drawGrid});
        size_t h = 0, v = 0;
        for (const auto& child : m->grid->children()) {
            // The cast is unchecked, so this loop relies on the grid group holding nothing but
            // lines.
            auto* line = static_cast<engine::Line*>(child.get());
            const auto& p = line->points();
            ASSERT_EQ(p.size(), 2u);
            // Equal y at both ends marks a horizontal line. Each line must run the full width or
            // height, also where the last cell is narrower.
            if (p[0].y == p[1].y) {
                ++h;
                EXPECT_EQ(p[0].x, 0);
                EXPECT_EQ(p[1].x, 1000);
            } else {
                ++v;
                EXPECT_EQ(p[0].y, 0);
                EXPECT_EQ(p[1].y, 800);
            }
        }
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
        // bg, grid, border, contrail from the bottom up; bg's top-left corner is the map's origin.
        ASSERT_EQ(m->numChildren(), 4u);
        EXPECT_EQ(m->child(0)->name, "bg");
        EXPECT_EQ(m->child(3), m->contrail.get());
        EXPECT_EQ(m->contrail->name, "contrail");
        const auto b = m->bg->localToContent(m->bg->localBounds().xMin, m->bg->localBounds().yMin);
        EXPECT_DOUBLE_EQ(b.x, 0);
        EXPECT_DOUBLE_EQ(b.y, 0);
        EXPECT_EQ(app::mapBackgroundOf(m.get()), m->bg.get());
    }
}

// A spacing of -5 is present but unusable, unlike the absent one above: the map is still built,
// its grid group stays empty and exactly one message is printed.
TEST_F(ContrailTest, BadGridSpacingIsReportedAndDrawsNoGrid) {
    auto m = app::MapArea::create(1000, 800, -5.0, {.drawGrid = true});
    EXPECT_EQ(m->grid->numChildren(), 0u);
    EXPECT_EQ(prints().size(), 1u);
}

}  // namespace
