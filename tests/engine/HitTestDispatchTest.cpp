// Geometry through nested groups, hit testing, touch propagation, per-touch focus and taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

struct TreeTest : ::testing::Test {
    Runtime rt{nullptr};
    Group& stage = rt.stage();
    std::vector<std::string> calls;

    // Records every touch phase reaching obj under the given label; claims when asked.
    void record(DisplayObject& obj, const std::string& label, bool claim = false) {
        obj.addTouchListener([this, label, claim](const TouchEvent& e) {
            calls.push_back(label + ":" + phaseName(e.phase));
            return claim;
        });
    }
    void recordTaps(DisplayObject& obj, const std::string& label, bool claim = true) {
        obj.addTapListener([this, label, claim](const TapEvent& e) {
            calls.push_back(label + ":tap" + std::to_string(e.numTaps));
            return claim;
        });
    }
    void tap(double x, double y, int id = 1) {
        rt.injectTouch(TouchPhase::Began, id, x, y);
        rt.advance(1000.0 / 60);
        rt.injectTouch(TouchPhase::Ended, id, x, y);
        rt.advance(1000.0 / 60);
    }
};

void expectNear(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

}  // namespace

TEST_F(TreeTest, PositionsAndBoundsFollowRotatedAndScaledGroups) {
    // A group turned a quarter clockwise and doubled: its +x axis points down the screen.
    auto g = newGroup(&stage);
    g->x = 100;
    g->y = 100;
    g->rotation = 90;
    g->xScale = g->yScale = 2;
    auto r = newRect(g.get(), 10, 0, 10, 6);

    expectNear(r->localToContent(0, 0), 100, 120);
    Point back = r->contentToLocal(100, 120);
    expectNear(back, 0, 0);
    // Round trip from an arbitrary content point.
    Point l = r->contentToLocal(37, -12);
    expectNear(r->localToContent(l.x, l.y), 37, -12);

    // 10 x 6 doubled and turned: 12 wide, 20 tall around (100, 120).
    Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, 94, 1e-9);
    EXPECT_NEAR(b.xMax, 106, 1e-9);
    EXPECT_NEAR(b.yMin, 110, 1e-9);
    EXPECT_NEAR(b.yMax, 130, 1e-9);
    EXPECT_NEAR(r->contentRotation(), 90, 1e-12);

    // The anchor names the point that sits at the position.
    r->anchorX = 0;
    r->anchorY = 0;
    Bounds lb = r->localBounds();
    EXPECT_EQ(lb.xMin, 0);
    EXPECT_EQ(lb.xMax, 10);
    EXPECT_EQ(lb.yMax, 6);
}

TEST_F(TreeTest, HitsFollowTheTurnedShapeNotItsUnturnedBox) {
    auto g = newGroup(&stage);
    g->x = 200;
    g->y = 200;
    g->rotation = 90;
    g->xScale = g->yScale = 2;
    auto bar = newRect(g.get(), 0, 0, 40, 4);  // on screen: 8 wide, 80 tall
    record(*bar, "bar", true);

    rt.injectTouch(TouchPhase::Began, 1, 200, 235);
    rt.injectTouch(TouchPhase::Ended, 1, 200, 235);
    rt.injectTouch(TouchPhase::Began, 2, 235, 200);  // where the unturned bar would be
    rt.injectTouch(TouchPhase::Ended, 2, 235, 200);
    EXPECT_EQ(calls, (std::vector<std::string>{"bar:began", "bar:ended"}));
}

TEST_F(TreeTest, TouchGoesTopMostFirstThenUpToAncestorsUntilClaimed) {
    auto below = newRect(&stage, 100, 100, 50, 50);
    auto g = newGroup(&stage);
    g->xScale = 0.5;  // scaled group: the child at x = 200 lies at content x = 100
    auto above = newRect(g.get(), 200, 100, 50, 50);
    record(*below, "below");
    record(*g, "group");
    record(*above, "above");
    record(stage, "stage");

    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"above:began", "group:began", "stage:began", "below:began"}));

    calls.clear();
    above->addTouchListener([](const TouchEvent&) { return true; });
    rt.injectTouch(TouchPhase::Began, 2, 100, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"above:began"}));

    // Outside the scaled child only the object below is hit.
    calls.clear();
    rt.injectTouch(TouchPhase::Began, 3, 120, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"below:began", "stage:began"}));
}

TEST_F(TreeTest, HiddenAndTransparentObjectsTakeNoHitsUnlessHitTestable) {
    struct Case {
        const char* what;
        bool visible;
        double alpha;
        bool parentVisible;
        bool hitTestable;
        bool hit;
    };
    const Case cases[] = {
        {"shown", true, 1, true, false, true},
        {"invisible", false, 1, true, false, false},
        {"fully transparent", true, 0, true, false, false},
        {"faint but there", true, 0.01, true, false, true},
        {"inside an invisible group", true, 1, false, false, false},
        {"invisible but hit-testable", false, 1, true, true, true},
        {"transparent but hit-testable", true, 0, true, true, true},
    };
    for (const Case& c : cases) {
        Runtime local(nullptr);
        auto g = newGroup(&local.stage());
        g->isVisible = c.parentVisible;
        auto r = newRect(g.get(), 50, 50, 20, 20);
        r->isVisible = c.visible;
        r->alpha = c.alpha;
        r->isHitTestable = c.hitTestable;
        bool touched = false, tapped = false;
        r->addTouchListener([&](const TouchEvent&) { return touched = true; });
        r->addTapListener([&](const TapEvent&) { return tapped = true; });
        local.injectTouch(TouchPhase::Began, 1, 55, 55);
        local.injectTouch(TouchPhase::Ended, 1, 55, 55);
        EXPECT_EQ(touched, c.hit) << c.what;
        EXPECT_EQ(tapped, c.hit) << c.what;
    }
}

TEST_F(TreeTest, ContainerClipsHitsToItsBox) {
    auto box = newContainer(&stage, 100, 100);  // clip box -50..50 around its origin
    box->x = 200;
    box->y = 200;
    box->rotation = 45;
    auto big = newRect(box.get(), 0, 0, 400, 400);
    record(*big, "big", true);

    rt.injectTouch(TouchPhase::Began, 1, 230, 200);  // inside the turned clip box
    rt.injectTouch(TouchPhase::Began, 2, 245, 245);  // inside the child, outside the turned clip box
    EXPECT_EQ(calls, (std::vector<std::string>{"big:began"}));
}

TEST_F(TreeTest, FocusSendsTheRestOfATouchToItsHolderAlone) {
    auto under = newRect(&stage, 300, 300, 600, 600);
    auto knob = newCircle(&stage, 100, 100, 20);
    record(*under, "under", true);
    knob->addTouchListener([this, k = knob.get()](const TouchEvent& e) {
        calls.push_back(std::string("knob:") + phaseName(e.phase));
        if (e.phase == TouchPhase::Began) rt.setFocus(k, e.id);
        return true;
    });

    rt.injectTouch(TouchPhase::Began, 7, 100, 100);
    EXPECT_EQ(rt.focus(7), knob.get());
    rt.injectTouch(TouchPhase::Moved, 7, 400, 400);  // far outside the knob, over `under`
    rt.injectTouch(TouchPhase::Ended, 7, 400, 400);
    EXPECT_EQ(rt.focus(7), nullptr);
    // Another finger at the same time is not affected, and the next touch is dispatched normally.
    rt.injectTouch(TouchPhase::Began, 8, 400, 400);
    EXPECT_EQ(calls, (std::vector<std::string>{"knob:began", "knob:moved", "knob:ended", "under:began"}));
}

TEST_F(TreeTest, TouchWhoseFocusHolderIsRemovedGoesNowhere) {
    auto under = newRect(&stage, 300, 300, 600, 600);
    auto knob = newCircle(&stage, 100, 100, 20);
    record(*under, "under", true);
    knob->addTouchListener([this, k = knob.get()](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) rt.setFocus(k, e.id);
        calls.push_back(std::string("knob:") + phaseName(e.phase));
        return true;
    });
    under->addTapListener([this](const TapEvent&) {
        calls.push_back("under:tap");
        return true;
    });

    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    knob->removeSelf();
    EXPECT_EQ(rt.focus(1), nullptr);
    rt.injectTouch(TouchPhase::Moved, 1, 101, 100);
    rt.injectTouch(TouchPhase::Ended, 1, 101, 100);
    // Neither the remaining phases nor a tap reach what now lies under the finger.
    EXPECT_EQ(calls, (std::vector<std::string>{"knob:began"}));
}

TEST_F(TreeTest, TapsAreSeparateEventsAndCountQuickRepeats) {
    auto g = newGroup(&stage);
    g->rotation = 30;
    g->xScale = g->yScale = 3;
    auto target = newRect(g.get(), 0, 0, 100, 100);
    record(*target, "touch");
    recordTaps(*target, "target", false);
    recordTaps(*g, "group");  // reached by propagation since the target does not claim

    tap(10, 10);
    tap(14, 10);  // within the repeat radius and interval: a double tap
    tap(10, 12);  // and a triple tap
    rt.advance(400);
    tap(10, 10);  // too late: counts from 1 again
    tap(60, 60);  // too far from the previous tap
    std::vector<std::string> taps;
    for (auto& c : calls)
        if (c.find(":tap") != std::string::npos) taps.push_back(c);
    EXPECT_EQ(taps, (std::vector<std::string>{"target:tap1", "group:tap1", "target:tap2", "group:tap2",
                                              "target:tap3", "group:tap3", "target:tap1", "group:tap1",
                                              "target:tap1", "group:tap1"}));
    EXPECT_EQ(calls.front(), "touch:began");  // touch listeners see the touch itself
}

TEST_F(TreeTest, ATouchThatWandersOrIsCancelledIsNoTap) {
    auto target = newRect(&stage, 100, 100, 300, 300);
    recordTaps(*target, "target");

    // Moves beyond the slop and comes back: a drag, not a tap.
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    rt.injectTouch(TouchPhase::Moved, 1, 100 + rt.tapSlop + 5, 100);
    rt.injectTouch(TouchPhase::Ended, 1, 100, 100);
    rt.injectTouch(TouchPhase::Began, 2, 100, 100);
    rt.injectTouch(TouchPhase::Cancelled, 2, 100, 100);
    EXPECT_TRUE(calls.empty());
    // A small wobble stays a tap, hit-tested where it ends.
    rt.injectTouch(TouchPhase::Began, 3, 100, 100);
    rt.injectTouch(TouchPhase::Moved, 3, 104, 103);
    rt.injectTouch(TouchPhase::Ended, 3, 104, 103);
    EXPECT_EQ(calls, (std::vector<std::string>{"target:tap1"}));
}

TEST_F(TreeTest, ListenersChangedDuringADispatchTakeEffectAfterIt) {
    auto r = newRect(&stage, 50, 50, 40, 40);
    int second = 0, first = 0;
    int secondId = 0;
    r->addTapListener([&](const TapEvent&) {
        ++first;
        r->removeTapListener(secondId);  // still runs this time
        r->addTapListener([&](const TapEvent&) { return ++second, false; });
        return false;
    });
    secondId = r->addTapListener([&](const TapEvent&) { return ++second, false; });
    tap(50, 50);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);  // the removed one ran, the added one did not yet
    rt.advance(1000);
    tap(50, 50);
    EXPECT_EQ(second, 2);  // only the one added during the first tap
}

TEST_F(TreeTest, StackingOrderDecidesWhichObjectIsHitFirst) {
    auto g = newGroup(&stage);
    auto a = newCircle(g.get(), 100, 100, 30);
    auto b = newPolygon(g.get(), 100, 100, {{-40, -40}, {40, -40}, {0, 40}});
    a->name = "a";
    b->name = "b";
    record(*a, "a", true);
    record(*b, "b", true);
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    g->toFront(a.get());
    rt.injectTouch(TouchPhase::Began, 2, 100, 100);
    // Inside the circle's box but outside the circle itself, only the triangle is there.
    rt.injectTouch(TouchPhase::Began, 3, 78, 78);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:began", "a:began", "b:began"}));
    EXPECT_EQ(g->findByName("b"), b.get());
    EXPECT_EQ(g->indexOf(a.get()), 1);
}

TEST_F(TreeTest, PolylineBoundsFollowAppendedAndReplacedPoints) {
    auto trail = newLine(&stage, {{0, 0}, {10, 5}});
    EXPECT_EQ(trail->localBounds().xMax, 10);
    trail->append(30, -20);
    trail->append(-5, 8);
    Bounds b = trail->localBounds();
    EXPECT_EQ(b.xMin, -5);
    EXPECT_EQ(b.xMax, 30);
    EXPECT_EQ(b.yMin, -20);
    EXPECT_EQ(b.yMax, 8);
    trail->setPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}});  // same count as before, other points
    EXPECT_EQ(trail->localBounds().xMin, 1);
    EXPECT_EQ(trail->localBounds().yMax, 4);
}

TEST_F(TreeTest, ATakenTapGoesToItsTakerAloneOrNowhere) {
    auto under = newRect(&stage, 100, 100, 300, 300);
    auto control = newRect(&stage, 100, 100, 50, 50);
    recordTaps(*under, "under");
    recordTaps(*control, "control");
    bool removeOnEnd = false;
    control->addTouchListener([&, c = control.get()](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) rt.setFocus(c, e.id);
        if (e.phase == TouchPhase::Ended) {
            rt.takeTap(c, e.id);
            // What the control's action puts under the finger.
            auto placed = newRect(&stage, 100, 100, 60, 60);
            recordTaps(*placed, "placed");
            if (removeOnEnd) c->removeSelf();
        }
        return true;
    });
    tap(100, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"control:tap1"}));
    calls.clear();
    removeOnEnd = true;
    rt.advance(500);
    stage.toFront(control.get());
    tap(100, 100);
    EXPECT_TRUE(calls.empty()) << calls.front();
    // Taken while the touch is down works the same, and the next touch is hit-tested as usual.
    rt.advance(500);
    auto holder = newRect(&stage, 300, 300, 20, 20);
    holder->addTouchListener([&, h = holder.get()](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) rt.takeTap(h, e.id);
        return true;
    });
    recordTaps(*holder, "holder");
    rt.injectTouch(TouchPhase::Began, 4, 300, 300);
    holder->x = 500;  // moved away from under the finger
    rt.injectTouch(TouchPhase::Ended, 4, 300, 300);
    tap(100, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"holder:tap1", "placed:tap1"}));
}

TEST_F(TreeTest, TapsTellWhenTheirTouchBegan) {
    auto target = newRect(&stage, 100, 100, 300, 300);
    std::vector<long long> numbers;
    target->addTapListener([&](const TapEvent& e) {
        numbers.push_back(e.touchNumber);
        return true;
    });
    EXPECT_EQ(rt.touchesBegun(), 0);
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    rt.injectTouch(TouchPhase::Began, 2, 120, 100);
    const long long madeAt = rt.touchesBegun();  // something made now, between the two touches' ends
    rt.injectTouch(TouchPhase::Ended, 2, 120, 100);
    rt.advance(500);
    tap(100, 100, 3);
    rt.injectTouch(TouchPhase::Ended, 1, 100, 100);
    EXPECT_EQ(madeAt, 2);
    EXPECT_EQ(numbers, (std::vector<long long>{2, 3, 1}));
}

// A touch area: a small object takes touches and taps over a square of at least the size asked for,
// in content units whatever its ancestors' scale, grown by the shares asked for, and kept on the
// screen (1500 x 960 at 2 pixels a unit: 750 x 480 units).
TEST_F(TreeTest, ATouchAreaGrowsASmallObjectToAFingersSizeOnTheScreen) {
    struct Case {
        const char* what;
        double x, y, scale;       // the object's centre (content units) and its parent's scale
        double growLeft, growUp;  // shares of the growth
        Bounds expected;          // the area in content units
    } cases[] = {
        {"both sides alike", 200, 200, 1, 0.5, 0.5, {172.5, 172.5, 227.5, 227.5}},
        {"under a half-size parent", 200, 200, 0.5, 0.5, 0.5, {172.5, 172.5, 227.5, 227.5}},
        {"to the right and down only", 200, 200, 1, 0, 0, {195, 195, 250, 250}},
        {"to the left only", 200, 200, 1, 1, 0.5, {150, 172.5, 205, 227.5}},
        {"kept inside the left and top edges", 3, 3, 1, 0.5, 0.5, {0, 0, 55, 55}},
        {"kept inside the bottom edge", 300, 478, 1, 0.5, 0.5, {272.5, 425, 327.5, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = newGroup(&stage);
        parent->x = c.x;
        parent->y = c.y;
        parent->xScale = parent->yScale = c.scale;
        // A 10 x 10 box (content units) whatever the scale.
        auto box = newRect(parent.get(), 0, 0, 10 / c.scale, 10 / c.scale);
        box->touchArea = {55, 55, c.growLeft, c.growUp};
        int taps = 0;
        box->addTapListener([&](const TapEvent&) {
            ++taps;
            return true;
        });
        Bounds b = box->touchBounds();
        EXPECT_NEAR(b.xMin, c.expected.xMin, 1e-9);
        EXPECT_NEAR(b.yMin, c.expected.yMin, 1e-9);
        EXPECT_NEAR(b.xMax, c.expected.xMax, 1e-9);
        EXPECT_NEAR(b.yMax, c.expected.yMax, 1e-9);
        // Taps just inside the area's corners reach it; just outside, nothing.
        tap(b.xMin + 0.5, b.yMin + 0.5);
        tap(b.xMax - 0.5, b.yMax - 0.5, 2);
        EXPECT_EQ(taps, 2);
        if (b.xMin > 1) tap(b.xMin - 1, (b.yMin + b.yMax) / 2, 3);
        if (b.yMax < 479) tap((b.xMin + b.xMax) / 2, b.yMax + 1, 4);
        EXPECT_EQ(taps, 2);
        parent->removeSelf();
        rt.advance(400);  // the next case's taps count afresh
    }
}

TEST_F(TreeTest, AGroupWithATouchAreaTakesHitsAroundItsChildrenAndTheTopOneWins) {
    // Two small groups side by side, each with a finger-sized area: where the areas would meet the one
    // on top wins, as for any hit; beside its children a group takes what lands in its area.
    auto left = newGroup(&stage);
    left->x = 100;
    left->y = 100;
    newRect(left.get(), 0, 0, 20, 20);
    left->touchArea = {55, 55};
    recordTaps(*left, "left");
    auto right = newGroup(&stage);
    right->x = 150;
    right->y = 100;
    newRect(right.get(), 0, 0, 20, 20);
    right->touchArea = {55, 55};
    recordTaps(*right, "right");
    tap(75, 75);    // the left area's corner
    tap(125, 100);  // both areas: the right group is on top
    tap(174, 126);  // the right area's corner
    EXPECT_EQ(calls, (std::vector<std::string>{"left:tap1", "right:tap1", "right:tap1"}));
    // Hidden, a group's area takes nothing.
    right->isVisible = false;
    calls.clear();
    rt.advance(400);
    tap(125, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"left:tap1"}));
}
