// A frame observer runs on every frame that runs, but asks for none: a screen whose only per-frame
// work is such a watch stays still, and the watch still sees the frame that follows an event.
#include <gtest/gtest.h>

#include "engine/Runtime.h"

namespace {

TEST(FrameObserver, RunsOnEveryFrameButAsksForNone) {
    engine::Runtime rt(nullptr);
    int observed = 0;
    auto owner = std::make_shared<int>(0);
    const engine::ListenerId id = rt.addFrameObserver([&](const engine::FrameEvent&) { ++observed; }, owner);
    EXPECT_FALSE(rt.wantsFrames());
    rt.advance(100);
    EXPECT_EQ(observed, 6);

    // Beside a listener that asks for frames, both run; without it, none are asked for again.
    const engine::ListenerId asking = rt.addEnterFrameListener([](const engine::FrameEvent&) {});
    EXPECT_TRUE(rt.wantsFrames());
    rt.removeListener(asking);
    EXPECT_FALSE(rt.wantsFrames());

    // Removed, or with its owner gone, it runs no more.
    rt.removeListener(id);
    rt.advance(100);
    EXPECT_EQ(observed, 6);
    rt.addFrameObserver([&](const engine::FrameEvent&) { ++observed; }, owner);
    owner.reset();
    rt.advance(100);
    EXPECT_EQ(observed, 6);
    EXPECT_FALSE(rt.wantsFrames());
}

}  // namespace
