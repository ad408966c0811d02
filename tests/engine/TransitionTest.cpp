// Easing curves and transitions: eased from where they start to exact end values, each property
// its own, delayed, at once, cancelled, chained, and ended quietly with their object.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"

using namespace engine;

TEST(Easing, CurvesHaveTheirKnownValues) {
    struct Case {
        Easing e;
        double t, v;
    };
    // Quadratic: a quarter of the way at half time going in, three quarters going out.
    // Exponential: 2^-5 of the way at half time going in.
    const Case cases[] = {
        {Easing::Linear, 0.25, 0.25},         {Easing::InQuad, 0.5, 0.25},
        {Easing::OutQuad, 0.5, 0.75},         {Easing::InOutQuad, 0.25, 0.125},
        {Easing::InOutQuad, 0.75, 0.875},     {Easing::InExpo, 0.5, 1.0 / 32},
        {Easing::OutExpo, 0.5, 31.0 / 32},    {Easing::InOutExpo, 0.25, 1.0 / 64},
        {Easing::InOutExpo, 0.75, 63.0 / 64}, {Easing::InOutExpo, 0.5, 0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(ease(c.e, c.t), c.v, 1e-12) << int(c.e) << " at " << c.t;
    for (Easing e : {Easing::Linear, Easing::InQuad, Easing::OutQuad, Easing::InOutQuad, Easing::InExpo,
                     Easing::OutExpo, Easing::InOutExpo}) {
        EXPECT_EQ(ease(e, 0), 0.0) << int(e);
        EXPECT_EQ(ease(e, 1), 1.0) << int(e);
        for (double t = 0.05; t < 1; t += 0.05) EXPECT_LE(ease(e, t - 0.01), ease(e, t)) << int(e);
    }
}

namespace {
struct TransitionTest : ::testing::Test {
    Runtime rt{nullptr};
    std::shared_ptr<RectShape> box = newRect(&rt.stage(), 0, 0, 10, 10);
};
}  // namespace

TEST_F(TransitionTest, TransitionReachesExactEndValuesAndCompletesOnce) {
    int done = 0;
    double xAtDone = 0;
    box->alpha = 0.1;
    TransitionParams p;
    p.time = 1000;
    p.x = 300;
    p.alpha = 0.7;
    p.onComplete = [&] {
        ++done;
        xAtDone = box->x;
    };
    rt.to(box, p);
    box->y = 42;  // not animated: left alone

    rt.advance(500);
    EXPECT_NEAR(box->x, 150, 1e-9);
    EXPECT_EQ(done, 0);
    rt.advance(500);
    EXPECT_EQ(box->x, 300);
    EXPECT_EQ(box->alpha, 0.7);
    EXPECT_EQ(xAtDone, 300);
    rt.advance(1000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(box->y, 42);
    EXPECT_EQ(rt.activeTransitions(), 0u);
}

TEST_F(TransitionTest, TransitionsOnOneObjectEachMoveOnlyTheirOwnProperties) {
    TransitionParams a;
    a.time = 1000;
    a.x = 100;
    TransitionParams b;
    b.time = 500;
    b.rotation = 90;
    b.easing = Easing::OutQuad;
    rt.to(box, a);
    rt.to(box, b);
    rt.advance(250);
    EXPECT_NEAR(box->x, 25, 1e-9);
    EXPECT_NEAR(box->rotation, 67.5, 1e-9);  // out-quad: three quarters at half time
    rt.advance(750);
    EXPECT_EQ(box->x, 100);
    EXPECT_EQ(box->rotation, 90);
}

TEST_F(TransitionTest, DelayWaitsAndStartsFromTheValueAtItsStart) {
    TransitionParams p;
    p.delay = 500;
    p.time = 500;
    p.x = 100;
    rt.to(box, p);
    rt.advance(250);
    EXPECT_EQ(box->x, 0);
    box->x = 50;  // moved by something else during the delay
    rt.advance(500);
    EXPECT_NEAR(box->x, 75, 1e-9);
    rt.advance(250);
    EXPECT_EQ(box->x, 100);
}

TEST_F(TransitionTest, ZeroTimeAppliesAtOnceAndCompletesOnTheNextFrame) {
    int done = 0;
    TransitionParams p;
    p.time = 0;
    p.xScale = 2;
    p.onComplete = [&] { ++done; };
    rt.to(box, p);
    EXPECT_EQ(box->xScale, 2);
    EXPECT_EQ(done, 0);
    rt.advance(1000.0 / 60);
    EXPECT_EQ(done, 1);
}

TEST_F(TransitionTest, CancelledTransitionStopsWithoutCompleting) {
    bool done = false;
    TransitionParams p;
    p.time = 1000;
    p.y = 100;
    p.onComplete = [&] { done = true; };
    auto h = rt.to(box, p);
    rt.advance(500);
    cancel(h);
    double y = box->y;
    rt.advance(1000);
    EXPECT_EQ(box->y, y);
    EXPECT_FALSE(done);

    // cancelTransitionsOf stops every transition of the object.
    rt.to(box, p);
    rt.to(box, p);
    rt.cancelTransitionsOf(box.get());
    EXPECT_EQ(rt.activeTransitions(), 0u);
}

TEST_F(TransitionTest, CompletionMayStartTheNextTransition) {
    int legs = 0;
    TransitionParams there;
    there.time = 200;
    there.x = 100;
    there.onComplete = [&] {
        ++legs;
        TransitionParams back;
        back.time = 200;
        back.x = 0;
        back.onComplete = [&] { ++legs; };
        rt.to(box, back);
    };
    rt.to(box, there);
    rt.advance(200);
    EXPECT_EQ(box->x, 100);
    rt.advance(100);
    EXPECT_NEAR(box->x, 50, 1e-9);
    rt.advance(100);
    EXPECT_EQ(box->x, 0);
    EXPECT_EQ(legs, 2);
}

TEST_F(TransitionTest, TransitionOfAReleasedObjectEndsQuietly) {
    bool done = false;
    auto loose = std::make_shared<Circle>();  // never in the tree, released mid-way
    TransitionParams p;
    p.time = 500;
    p.x = 10;
    p.onComplete = [&] { done = true; };
    rt.to(loose, p);
    rt.advance(100);
    std::weak_ptr<Circle> w = loose;
    loose.reset();
    EXPECT_TRUE(w.expired());  // the transition does not keep its target alive
    rt.advance(1000);
    EXPECT_FALSE(done);
    EXPECT_EQ(rt.activeTransitions(), 0u);
}
