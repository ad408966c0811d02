// Frames drawn in parts, as the software window draws them: only around what changed, and looking
// as the whole frame drawn at once.
#include <gtest/gtest.h>

#include <cmath>

#include "MiniScreen.h"
#include "SoftwareWindow.h"

using namespace frame_tests;

// Drawn in parts, as the software window draws: after every change the window shows what drawing
// the whole frame shows, and nothing is drawn when nothing changed.
TEST(PartialFrames, EachChangeDrawnInPartsLooksAsDrawnWhole) {
    for (const Change& c : changes()) {
        MiniScreen s;
        render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
        testing_support::SoftwareWindow window(s.list.width, s.list.height);
        ASSERT_TRUE(window.ok());
        window.draw(s.list);
        c.change(s);
        render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
        if (s.list.width != 1500) continue;  // a resized window is drawn whole (its surface is new)
        const auto damage = window.draw(s.list);
        EXPECT_EQ(!damage.empty(), c.differs) << c.what;
        const auto diff = window.against(s.list);
        EXPECT_EQ(diff.pixels, 0u) << c.what << ": " << diff.describe();
    }
    // A small change redraws a small part.
    MiniScreen s;
    render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
    testing_support::SoftwareWindow window(s.list.width, s.list.height);
    window.draw(s.list);
    s.marker->x += 3;
    render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
    int64_t area = 0;
    for (const auto& r : window.draw(s.list)) area += int64_t(r.w) * r.h;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 1500 * 960 / 100);
}

// A long translucent trail across the screen that grows by a point each frame is redrawn around its
// end only, and still looks as drawn whole (also where it crosses itself).
TEST(PartialFrames, AGrowingTrailIsRedrawnAroundItsEnd) {
    TestApp app;
    std::vector<Point> pts;
    for (int i = 0; i <= 200; ++i) pts.push_back({20 + i * 3.5, 240 + 180 * std::sin(i * 0.11)});
    auto trail = newLine(&app.stage(), pts);
    trail->setStrokeWidth(5);
    trail->setStrokeColor({1, 1, 1, 0.6f});
    render::DrawList list;
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    testing_support::SoftwareWindow window(list.width, list.height);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    for (int i = 0; i < 40; ++i) {
        // Turning back across the line it drew, a point a frame (a straight leg would be redrawn from
        // its last joint, which moves with each point).
        const double a = i * 0.08;
        trail->append(720 + 100 * std::sin(a) - 100 * a, 60 + 100 * (1 - std::cos(a)) + 3 * i);
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        int64_t area = 0;
        for (const auto& r : window.draw(list)) area += int64_t(r.w) * r.h;
        EXPECT_GT(area, 0) << "point " << i;
        EXPECT_LT(area, 1500 * 960 / 50) << "point " << i << ": the whole trail was drawn again";
    }
    const auto diff = window.against(list);
    EXPECT_EQ(diff.pixels, 0u) << diff.describe();
}

// Two groups swap places in drawing order; their squares overlap where neither backing lies, so the
// overlap shows the other square on top afterwards although each group's own pair is unchanged.
TEST(PartialFrames, GroupsSwappedInDrawingOrderAreDrawnAgainWhereTheyOverlap) {
    TestApp app;
    Group& stage = app.stage();
    auto first = newGroup(&stage), second = newGroup(&stage);
    newRect(first.get(), 10, 10, 100, 20)->setFillColor({1, 0, 0, 1});
    newRect(first.get(), 200, 200, 60, 60)->setFillColor({0, 1, 0, 1});
    newRect(second.get(), 10, 300, 100, 20)->setFillColor({0, 0, 1, 1});
    newRect(second.get(), 230, 230, 60, 60)->setFillColor({1, 1, 0, 1});
    render::DrawList list;
    render::buildDrawList(stage, app.runtime().display(), list);
    testing_support::SoftwareWindow window(list.width, list.height);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    stage.toBack(second.get());
    render::buildDrawList(stage, app.runtime().display(), list);
    EXPECT_FALSE(window.draw(list).empty());
    const auto diff = window.against(list);
    EXPECT_EQ(diff.pixels, 0u) << diff.describe();
}

// A turning round picture (a compass card over a panel) is redrawn around its circle, not the box
// of its turned square, and still looks as drawn whole; a square picture turned is redrawn to its
// corners.
TEST(PartialFrames, ATurningRoundPictureIsRedrawnAroundItsCircle) {
    TestApp app;
    Group& stage = app.stage();
    newRect(&stage, 300, 240, 500, 400)->setFillColor({0.2f, 0.2f, 0.3f, 1});
    auto card = newImage(&stage, "images/compassCard.png", 226, 226);
    card->x = 300;
    card->y = 240;
    auto square = newImage(&stage, "images/worldMapBG.png", 60, 60);
    square->x = 600;
    square->y = 240;
    const double scale = app.runtime().display().pixelsPerUnit;
    render::DrawList list;
    render::buildDrawList(stage, app.runtime().display(), list);
    testing_support::SoftwareWindow window(list.width, list.height);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    for (double heading : {1.0, 20.0, 44.0, 45.0, 90.5, 200.0}) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        card->rotation = -heading;
        render::buildDrawList(stage, app.runtime().display(), list);
        int64_t area = 0;
        for (const auto& r : window.draw(list)) area += int64_t(r.w) * r.h;
        EXPECT_GT(area, 0);
        // The card's circle with a few pixels to spare, drawn before and after: the turned square's
        // box would be up to twice as much.
        const double side = 226 * scale + 12;
        EXPECT_LE(double(area), side * side);
        const auto diff = window.against(list);
        ASSERT_EQ(diff.pixels, 0u) << diff.describe();
        square->rotation = heading;
        render::buildDrawList(stage, app.runtime().display(), list);
        window.draw(list);
        const auto squareDiff = window.against(list);
        ASSERT_EQ(squareDiff.pixels, 0u) << squareDiff.describe();
    }
}
