// Fixture screen "fixtures.test": the find-the-correct-aircraft test on a small VOR/NDB world, so that a
// driver script can run whole questions with real taps before the trainers host it.
//
// Left: a 510 x 480 map window (a viewport onto a 1200 x 960 map, scrolled so that map and content
// coordinates differ) with NAV1, NAV2 and the aircraft. Right: the panel with NAV1 (RMI), the heading
// indicator and NAV2 (VOR). A blue "Test" button at the top of the map window starts and ends the test
// as a trainer's top-bar button would. The view, named "FixtureTest", publishes the test's state.
//
// "fixtures.testILS" runs the ILS variant on the same world: the map window is the top half, NAV1
// stands in for the localizer (its centre line runs east-west through it) and stays where it is.
#include <memory>

#include "Fixtures.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/Viewport.h"
#include "engine/Runtime.h"
#include "engine/widgets/PushButton.h"
#include "quizzes/FindCorrectAircraft.h"

namespace {

namespace fca = app::FindCorrectAircraft;

class TestFixture : public engine::Scene, public std::enable_shared_from_this<TestFixture> {
   public:
    explicit TestFixture(bool ils) : ils_(ils) {}

    static constexpr double kWindowW = 510, kWindowH = 480, kMapW = 1200, kMapH = 960, kPanelW = 240;

    void create(engine::Group& view, const nlohmann::json&) override {
        view.name = "FixtureTest";
        auto bd = engine::newRect(&view, 0, 0, 750, 480);
        bd->anchorX = bd->anchorY = 0;
        bd->setFillColor(engine::Color::rgb(0.2, 0.2, 0.22));

        map_ = app::MapArea::create(kMapW, kMapH, 151.9028875 * 2, app::MapArea::Options{true});
        viewport_ = app::Viewport::create(map_, kWindowW, kWindowH);
        viewport_->name = "mapWindow";
        viewport_->x = kWindowW / 2;
        viewport_->y = kWindowH / 2;
        view.insert(viewport_);

        app::NavstationOptions o1;
        o1.id = "Nav1";
        nav1_ = app::Navstation::create(o1);
        app::NavstationOptions o2;
        o2.id = "Nav2";
        o2.VORTint = engine::Color{0, 0.4, 0.4, 1};
        o2.NDBTint = engine::Color{0, 0.8, 0.8, 1};
        nav2_ = app::Navstation::create(o2);
        map_->insert(nav1_);
        map_->insert(nav2_);
        airplane_ = app::Airplane::create();
        map_->insert(airplane_->topDownSprite);
        airplane_->moveTo(600, 480);
        if (ils_)
            nav1_->moveTo(815, 360);  // content (470, 120), the middle of the top half
        else
            nav1_->moveTo(600, 328);
        nav2_->moveTo(752, 480);
        viewport_->centerOn(airplane_->topDownSprite.get());

        auto panel = app::InstrumentPanel::create(kPanelW, true);
        panel->x = 750 - kPanelW;
        view.insert(panel);
        hdg_ = app::HDGIndicator::create();
        display1_ = app::NavDisplay::create(airplane_, std::weak_ptr<app::NavStationLike>(nav1_), 4, "1");
        display1_->name = "NavDisplay1";
        display2_ = app::NavDisplay::create(airplane_, std::weak_ptr<app::NavStationLike>(nav2_), 1, "2");
        display2_->name = "NavDisplay2";
        panel->insertInstrument(display1_, 1);
        panel->insertInstrument(hdg_, 2);
        panel->insertInstrument(display2_, 3);

        // Heading flows from the indicator to the aircraft; every move refreshes the displays.
        std::weak_ptr<TestFixture> weak = shared_from_this();
        auto refresh = [weak] {
            if (auto self = weak.lock(); self && self->display1_) {
                self->display1_->update();
                self->display2_->update();
            }
        };
        hdg_->addHDGChangeObserver([weak, refresh] {
            if (auto self = weak.lock(); self && self->airplane_) self->airplane_->setHDG(self->hdg_->HDG);
            refresh();
        });
        airplane_->addOnMovedObserver(refresh);
        nav1_->addOnMovedObserver(refresh);
        nav2_->addOnMovedObserver(refresh);
        refresh();

        engine::widgets::ButtonOptions b;
        b.id = "TestButton";
        b.label = "Test";
        b.x = 50;
        b.y = 30;
        b.onRelease = [weak](const engine::widgets::ButtonEvent&) {
            if (auto self = weak.lock()) self->toggleTest();
            return true;
        };
        testButton_ = engine::widgets::newButton(&view, b);

        view.stateProvider = [] { return nlohmann::json{{"test", fca::publishedState()}}; };
        view_ = std::static_pointer_cast<engine::Group>(view.shared_from_this());
    }

    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will && fca::isTestRunning()) fca::endTestMode();
    }

    void destroy() override {
        map_.reset();
        viewport_.reset();
        nav1_.reset();
        nav2_.reset();
        airplane_.reset();
        hdg_.reset();
        display1_.reset();
        display2_.reset();
    }

   private:
    void toggleTest() {
        if (fca::isTestRunning()) {
            fca::endTestMode();
            return;
        }
        fca::Options o;
        o.sceneGroup = view_.lock();
        o.airplane = airplane_;
        o.hdgIndicator = hdg_;
        o.navStation = nav1_;
        o.mapArea = map_;
        o.mapLeftBoundary = 0;
        o.mapRightBoundary = kWindowW;
        o.mapTopBoundary = 0;
        o.mapBottomBoundary = ils_ ? kWindowH / 2 : kWindowH;
        std::weak_ptr<app::HDGIndicator> weakHdg = hdg_;
        o.setHDGDelegate = [weakHdg](double h) {
            if (auto hdg = weakHdg.lock()) hdg->setHDG(h);
        };
        o.shouldMoveNavStation = !ils_;
        o.isILS = ils_;
        o.displays = {display1_};
        if (!ils_) o.displays.push_back(display2_);
        o.coveredAreas = fca::coveredBy({testButton_});
        fca::startTestMode(o);
    }

    bool ils_ = false;
    std::weak_ptr<engine::Group> view_;
    std::shared_ptr<app::MapArea> map_;
    std::shared_ptr<app::Viewport> viewport_;
    std::shared_ptr<app::Navstation> nav1_, nav2_;
    std::shared_ptr<app::Airplane> airplane_;
    std::shared_ptr<app::HDGIndicator> hdg_;
    std::shared_ptr<app::NavDisplay> display1_, display2_;
    std::weak_ptr<engine::DisplayObject> testButton_;
};

const bool registered = driver::registerFixture("test", [] { return std::make_shared<TestFixture>(false); });
const bool registeredILS =
    driver::registerFixture("testILS", [] { return std::make_shared<TestFixture>(true); });

}  // namespace
