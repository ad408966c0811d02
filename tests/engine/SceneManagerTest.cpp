// The screen manager with small recording screens: order of handlers, previous screen, discarded
// views, effects and touches during a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Drives the scene manager through changes between small screens that write their handler calls
// into a shared journal, which the tests read back as one string. The fixture registers a factory
// per name: the screen object is made on the first visit and reused, while its view is built anew
// on a return and released after the screen is left. gotoScene creates the next view and runs the
// Will phases before it returns; with an effect, the Did phases and the destroy wait until the
// clock has run through the transition. Tests therefore advance the runtime between starting a
// change and checking its end.
struct Journal {
    std::vector<std::string> calls;
    std::map<std::string, int> made;
    // Weak, so the journal can tell when a view was released without keeping it alive itself.
    std::vector<std::weak_ptr<Group>> views;
    nlohmann::json lastParams;
    // Empties the journal as it reads it, so each check sees only the calls made since the
    // previous one.
    std::string take() {
        std::string s;
        for (auto& c : calls) s += (s.empty() ? "" : " ") + c;
        calls.clear();
        return s;
    }
};

class RecordingScene : public Scene {
   public:
    RecordingScene(Journal& j, std::string tag) : j_(j), tag_(std::move(tag)) {}
    void create(Group& view, const nlohmann::json& params) override {
        j_.calls.push_back(tag_ + ".create");
        j_.lastParams = params;
        j_.views.push_back(std::static_pointer_cast<Group>(view.shared_from_this()));
        // A full-screen button so that touches can be seen.
        auto bg = newRect(&view, 375, 240, 750, 480);
        bg->name = tag_ + "bg";
        bg->addTapListener([this](const TapEvent&) {
            j_.calls.push_back(tag_ + ".tap");
            return true;
        });
    }
    void show(ScenePhase p) override {
        j_.calls.push_back(tag_ + (p == ScenePhase::Will ? ".show.will" : ".show.did"));
    }
    void hide(ScenePhase p) override {
        j_.calls.push_back(tag_ + (p == ScenePhase::Will ? ".hide.will" : ".hide.did"));
    }
    void destroy() override { j_.calls.push_back(tag_ + ".destroy"); }

   private:
    Journal& j_;
    std::string tag_;
};

struct SceneTest : ::testing::Test {
    // A window wider than the content: the real screen is 800 units wide and starts at x = -25.
    Runtime rt{nullptr, Display::letterbox(1600, 960)};
    // Bound to the manager inside rt, so it has to be declared after rt.
    SceneManager& sm = rt.scenes();
    Journal j;
    std::vector<std::string> printed;

    SceneTest() {
        for (const char* tag : {"A", "B", "C"}) {
            // Called when a screen is first needed, not at registration, so j.made shows both that
            // a screen is reused and that a refused change made none.
            sm.registerScene(tag, [this, tag] {
                ++j.made[tag];
                return std::make_shared<RecordingScene>(j, tag);
            });
        }
        setPrintEnabled(true);
        setPrintSink([this](const std::string& s) { printed.push_back(s); });
    }
    // The sink captures this fixture but is not owned by it, so it has to be cleared before the
    // fixture goes away.
    ~SceneTest() override { setPrintSink(nullptr); }

    Group& layer() { return *rt.stage().child(0)->sharedAs<Group>(); }
    // Without params the screen receives a JSON null, which the check of lastParams after the
    // return to A relies on.
    SceneOptions with(SceneEffect e, nlohmann::json params = nullptr) {
        SceneOptions o;
        o.effect = e;
        o.params = std::move(params);
        return o;
    }
};

}  // namespace

TEST_F(SceneTest, HandlersRunInContractOrderAndLeftViewsAreDiscarded) {
    ASSERT_TRUE(sm.gotoScene("A"));
    // The first screen without an effect is on at once, shown in both phases.
    EXPECT_EQ(j.take(), "A.create A.show.will A.show.did");
    EXPECT_EQ(sm.currentName(), "A");
    EXPECT_EQ(sm.previousName(), "");

    ASSERT_TRUE(sm.gotoScene("B", with(SceneEffect::SlideFromRight, {{"mode", "test"}})));
    // Both Will phases have run by the time gotoScene returns, the arriving screen's first; no Did
    // phase may appear before the clock moves.
    EXPECT_EQ(j.take(), "B.create B.show.will A.hide.will");
    EXPECT_EQ(j.lastParams["mode"], "test");
    EXPECT_TRUE(sm.isChanging());
    EXPECT_FALSE(rt.isSettled());
    EXPECT_EQ(layer().numChildren(), 2u);  // both screens are drawn during the change
    rt.advance(SceneManager::kDefaultTime);
    // The old screen is destroyed last, after the new one has been told that it is fully shown.
    EXPECT_EQ(j.take(), "A.hide.did B.show.did A.destroy");
    EXPECT_FALSE(sm.isChanging());
    EXPECT_TRUE(rt.isSettled());
    EXPECT_EQ(sm.previousName(), "A");
    EXPECT_EQ(layer().numChildren(), 1u);
    EXPECT_TRUE(j.views[0].expired());  // A's view is gone
    // Only the view is dropped; the screen object stays with the manager, which is why made["A"]
    // is still 1 after the return.
    EXPECT_EQ(sm.sceneObject("A")->view(), nullptr);

    // Coming back builds A's view anew, on the same screen object.
    ASSERT_TRUE(sm.gotoScene("A", with(SceneEffect::PanelRight)));
    rt.advance(SceneManager::kDefaultTime);
    EXPECT_EQ(j.take(), "A.create A.show.will B.hide.will B.hide.did A.show.did B.destroy");
    EXPECT_EQ(j.made["A"], 1);
    // One entry per create: A, B and A again, so index 2 is the view now on screen.
    EXPECT_EQ(j.views.size(), 3u);
    EXPECT_FALSE(j.views[2].expired());
    EXPECT_EQ(sm.previousName(), "B");
    EXPECT_TRUE(j.lastParams.is_null());
}

TEST_F(SceneTest, RefusesUnknownNamesAndChangesDuringAChange) {
    EXPECT_FALSE(sm.gotoScene("nowhere"));
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("nowhere"), std::string::npos);
    EXPECT_EQ(sm.currentName(), "");

    sm.gotoScene("A");
    sm.gotoScene("B", with(SceneEffect::SlideFromBottom));
    printed.clear();
    // The change to B is still running, because its effect needs time that has not been advanced;
    // the request for C is refused with one printed line and is not queued.
    EXPECT_FALSE(sm.gotoScene("C"));
    EXPECT_EQ(printed.size(), 1u);
    rt.advance(SceneManager::kDefaultTime);
    EXPECT_EQ(sm.currentName(), "B");
    EXPECT_EQ(j.made.count("C"), 0u);
    EXPECT_TRUE(sm.gotoScene("C"));
}

TEST_F(SceneTest, EffectsMoveTheRightScreenAcrossTheRealScreen) {
    const Display& d = rt.display();
    ASSERT_EQ(d.actualContentWidth, 800);
    struct Case {
        SceneEffect effect;
        bool newMoves;  // else the old one moves
        bool horizontal;
        bool newBeneath;
    };
    const Case cases[] = {
        {SceneEffect::SlideFromRight, true, true, false},
        {SceneEffect::SlideFromBottom, true, false, false},
        {SceneEffect::PanelRight, false, true, true},
        {SceneEffect::PanelDown, false, false, true},
    };
    std::vector<std::string> names{"A", "B"};
    sm.gotoScene("A");
    int n = 0;
    for (const Case& c : cases) {
        // n goes up before it is used, so the targets alternate B, A, B, A and a screen is never
        // asked to replace itself.
        std::string from = sm.currentName(), to = names[size_t(++n % 2)];
        // Taken before gotoScene, since currentScene() is the arriving screen afterwards; the
        // shared pointer also keeps the old view readable once the manager has let go of it.
        GroupPtr oldView = sm.currentScene()->view();
        ASSERT_TRUE(sm.gotoScene(to, with(c.effect)));
        GroupPtr newView = sm.currentScene()->view();
        // A lower index in the layer is drawn earlier and so lies beneath.
        EXPECT_EQ(layer().indexOf(newView.get()) < layer().indexOf(oldView.get()), c.newBeneath);

        rt.advance(SceneManager::kDefaultTime / 2);
        // Quadratic ease-out: three quarters of the way at half time, over the full visible size.
        double full = c.horizontal ? d.actualContentWidth : d.actualContentHeight;
        // Ease-out at half time gives 1 - 0.5 * 0.5 = 0.75. Across a width of 800, an arriving
        // screen still has 200 to go, while a leaving one is already 600 away.
        double expected = c.newMoves ? full * 0.25 : full * 0.75;
        GroupPtr moving = c.newMoves ? newView : oldView;
        GroupPtr still = c.newMoves ? oldView : newView;
        EXPECT_NEAR(c.horizontal ? moving->x : moving->y, expected, 1e-6) << n;
        EXPECT_EQ(c.horizontal ? moving->y : moving->x, 0) << n;
        EXPECT_EQ(still->x, 0);
        EXPECT_EQ(still->y, 0);
        EXPECT_TRUE(oldView->isVisible && newView->isVisible);

        rt.advance(SceneManager::kDefaultTime / 2);
        EXPECT_FALSE(sm.isChanging()) << n;
        EXPECT_EQ(newView->x, 0);
        EXPECT_EQ(newView->y, 0);
        EXPECT_TRUE(oldView->isRemoved());
        EXPECT_EQ(layer().numChildren(), 1u);
    }
}

TEST_F(SceneTest, TouchesWaitUntilTheChangeIsOver) {
    sm.gotoScene("A");
    sm.gotoScene("B", with(SceneEffect::SlideFromRight));
    j.take();
    rt.advance(100);
    for (double x : {100.0, 700.0}) {  // on the half-gone old screen and on the arriving one
        rt.injectTouch(TouchPhase::Began, 1, x, 200);
        rt.injectTouch(TouchPhase::Ended, 1, x, 200);
    }
    // Neither touch may reach a screen, although both views have a button that claims taps.
    EXPECT_EQ(j.take(), "");
    rt.advance(SceneManager::kDefaultTime);
    // Throws away the handler calls from the end of the change, so that only the tap is left to
    // compare.
    j.take();
    rt.injectTouch(TouchPhase::Began, 1, 100, 200);
    rt.injectTouch(TouchPhase::Ended, 1, 100, 200);
    EXPECT_EQ(j.take(), "B.tap");
}

TEST_F(SceneTest, VariablesOutliveScreens) {
    sm.setVariable("prevScene", "A");
    sm.gotoScene("A");
    sm.gotoScene("B");
    // Set before the first screen existed and still there after A was left: the value belongs to
    // the manager, not to a screen.
    EXPECT_EQ(sm.getVariable("prevScene"), "A");
    EXPECT_TRUE(sm.getVariable("missing").is_null());
}
