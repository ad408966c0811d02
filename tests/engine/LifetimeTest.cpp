// Nothing that outlives an object may call into it. These run clean under the address and
// undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Scene.h"

using namespace engine;

TEST(Lifetime, ObjectRemovedWhileItsTransitionRuns) {
    Runtime rt(nullptr);
    auto plane = newRect(&rt.stage(), 0, 0, 10, 10);
    std::weak_ptr<RectShape> watch = plane;
    bool completed = false;
    TransitionParams p;
    p.time = 1000;
    p.x = 500;
    // A completion that would write into the object if it ever ran.
    p.onComplete = [raw = plane.get(), &completed] {
        completed = true;
        raw->alpha = 0;
    };
    rt.to(plane, p);
    rt.advance(300);
    EXPECT_GT(plane->x, 0);

    plane->removeSelf();
    EXPECT_EQ(rt.activeTransitions(), 0u);  // cancelled with the removal
    plane.reset();
    EXPECT_TRUE(watch.expired());  // and not kept alive by it
    rt.advance(2000);
    EXPECT_FALSE(completed);
}

namespace {
// A component that removes itself from its own tap handler and then still uses its fields.
class SelfRemovingButton : public Group {
   public:
    int taps = 0;
    std::vector<int> history;
    void build() {
        auto face = newRect(this, 0, 0, 80, 44);
        face->addTapListener([this](const TapEvent& e) {
            removeSelf();
            // The object must still be alive here: it is released after the dispatch.
            ++taps;
            history.push_back(e.numTaps);
            return false;  // not claimed: must not travel further up a tree it has left
        });
    }
};
}  // namespace

TEST(Lifetime, ObjectRemovedInsideItsOwnTapHandler) {
    Runtime rt(nullptr);
    auto screen = newGroup(&rt.stage());
    bool screenSawTap = false;
    screen->addTapListener([&](const TapEvent&) { return screenSawTap = true; });
    std::weak_ptr<SelfRemovingButton> watch;
    {
        auto btn = std::make_shared<SelfRemovingButton>();
        btn->build();
        btn->x = 100;
        btn->y = 100;
        screen->insert(btn);
        watch = btn;
    }
    rt.injectTouch(TouchPhase::Began, 1, 100, 100);
    rt.injectTouch(TouchPhase::Ended, 1, 100, 100);
    EXPECT_TRUE(watch.expired());  // released once the tap was over
    EXPECT_FALSE(screenSawTap);
    EXPECT_EQ(screen->numChildren(), 0u);

    // Another tap at the same place reaches nothing that is gone.
    rt.injectTouch(TouchPhase::Began, 2, 100, 100);
    rt.injectTouch(TouchPhase::Ended, 2, 100, 100);
    EXPECT_TRUE(screenSawTap == false);
}

namespace {
struct TimerScreen : Scene {
    int* fired;
    explicit TimerScreen(int* f) : fired(f) {}
    void create(Group& view, const nlohmann::json&) override {
        auto label = newText(&view, "wait", 10, 10, "system", 12);
        // Tied to the label: it must never run once the view is discarded.
        performWithDelay(
            1000,
            [raw = label.get(), f = fired] {
                ++*f;
                raw->setText("late");
            },
            1, label);
    }
};
struct EmptyScreen : Scene {};
}  // namespace

TEST(Lifetime, ScreenLeftWithATimerPending) {
    Runtime rt(nullptr);
    int fired = 0;
    rt.scenes().registerScene("timer", [&] { return std::make_shared<TimerScreen>(&fired); });
    rt.scenes().registerScene("empty", [] { return std::make_shared<EmptyScreen>(); });
    rt.scenes().gotoScene("timer");
    rt.advance(200);
    SceneOptions o;
    o.effect = SceneEffect::PanelRight;
    rt.scenes().gotoScene("empty", o);
    rt.advance(SceneManager::kDefaultTime);
    ASSERT_EQ(rt.scenes().currentName(), "empty");
    rt.advance(3000);
    EXPECT_EQ(fired, 0);
}
