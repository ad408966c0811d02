// The find-the-correct-aircraft test on a small world: a 1000 x 800 map placed at (-200, -100) on the
// stage, so that map and content coordinates differ, with two stations, the aircraft and a heading
// indicator that turns it. The map window is the content area's left 510 x 480.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/Navstation.h"
#include "globals.h"
#include "libs/sounds.h"
#include "quizzes/FindCorrectAircraft.h"
#include "random.h"

namespace fca = app::FindCorrectAircraft;
using engine::Point;

namespace {

constexpr double kMapX = -200, kMapY = -100;
constexpr double kUnitsPerNM = 6076.1155 / 40;

class FindCorrectAircraftTest : public ::testing::Test {
   protected:
    testing_support::TestApp app;
    std::shared_ptr<engine::Group> view = engine::newGroup(&app.stage());
    std::shared_ptr<app::MapArea> map;
    std::shared_ptr<app::Navstation> nav1, nav2;
    std::shared_ptr<app::Airplane> plane;
    std::shared_ptr<app::HDGIndicator> hdg;
    int headingCalls = 0;

    void SetUp() override { build(1000, 800, {}); }
    void TearDown() override { fca::endTestMode(); }

    void build(double mapW, double mapH, app::AirplaneOptions planeOptions) {
        app::sounds::reset();
        app::sounds::isSoundOn = true;
        view->removeAll();
        map = app::MapArea::create(mapW, mapH);
        map->x = kMapX;
        map->y = kMapY;
        view->insert(map);
        app::NavstationOptions o2;
        o2.navaidType = "NDB";
        nav1 = app::Navstation::create();
        nav2 = app::Navstation::create(o2);
        map->insert(nav1);
        map->insert(nav2);
        plane = app::Airplane::create(planeOptions);
        map->insert(plane->topDownSprite);
        plane->moveTo(500, 400);
        nav1->moveTo(300, 300);
        nav2->moveTo(700, 500);
        hdg = app::HDGIndicator::create();
        hdg->x = 630;
        hdg->y = 240;
        view->insert(hdg);
        std::weak_ptr<app::Airplane> weakPlane = plane;
        std::weak_ptr<app::HDGIndicator> weakHdg = hdg;
        hdg->addHDGChangeObserver([weakPlane, weakHdg] {
            if (auto p = weakPlane.lock()) p->setHDG(weakHdg.lock()->HDG);
        });
        map->contrail->addPoint(500, 400);
    }

    fca::Options options(bool ils = false) {
        fca::Options o;
        o.sceneGroup = view;
        o.airplane = plane;
        o.hdgIndicator = hdg;
        o.navStation = nav1;
        o.mapArea = map;
        o.mapLeftBoundary = 0;
        o.mapRightBoundary = 510;
        o.mapTopBoundary = 0;
        o.mapBottomBoundary = 480;
        std::weak_ptr<app::HDGIndicator> weakHdg = hdg;
        o.setHDGDelegate = [this, weakHdg](double h) {
            ++headingCalls;
            if (auto i = weakHdg.lock()) i->setHDG(h);
        };
        o.shouldMoveNavStation = !ils;
        o.isILS = ils;
        if (!ils) o.instrumentStations = {nav2};
        return o;
    }

    void start(std::uint32_t seed, fca::Options o) {
        app::random::seed(seed);
        fca::startTestMode(o);
    }

    static Point contentOf(const engine::DisplayObject& obj) {
        return obj.parent()->localToContent(obj.x, obj.y);
    }
    void tapOn(const engine::DisplayObject& obj) {
        Point c = contentOf(obj);
        app.tap(c.x, c.y);
    }
    // Releases the "New Test" button with a real press on its centre.
    void pressNewTest() {
        auto b = fca::newTestButton();
        ASSERT_TRUE(b);
        tapOn(*b);
    }

    // What happened since the last call: sounds played and lines printed.
    struct Log {
        std::vector<std::string> sounds, prints;
    };
    Log takeLog() {
        Log l;
        for (const auto& e : app.platform().takeLog()) {
            if (e.kind == "sound") l.sounds.push_back(e.text);
            if (e.kind == "print") l.prints.push_back(e.text);
        }
        return l;
    }
    std::string message() {
        auto m = app::currentQuickMessage();
        return m ? m->text() : "";
    }
    int countNamed(const std::string& name) const {
        int n = 0;
        for (const auto& c : map->children()) n += c->name == name;
        return n;
    }
};

bool overlapping(Point a, Point b) { return std::abs(a.x - b.x) <= 65 && std::abs(a.y - b.y) <= 65; }

// --- the two variants -------------------------------------------------------------------------------

TEST_F(FindCorrectAircraftTest, VORQuestionHasFourPhantomsApartFromTheAircraftAndEachOther) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        const int callsBefore = headingCalls;
        start(seed, options());
        EXPECT_EQ(headingCalls, callsBefore + 1);
        // NAV1 stands under the middle of the map window.
        EXPECT_DOUBLE_EQ(nav1->x, 255 - kMapX);
        EXPECT_DOUBLE_EQ(nav1->y, 240 - kMapY);

        const double h = plane->topDownSprite->rotation;
        EXPECT_EQ(h, std::floor(h));
        EXPECT_EQ(hdg->HDG, h);
        const Point a{plane->topDownSprite->x, plane->topDownSprite->y};
        auto ph = fca::phantoms();
        ASSERT_EQ(ph.size(), 4u);
        EXPECT_LT(fca::attemptsUsed(), fca::kAttemptBudget);
        EXPECT_DOUBLE_EQ(ph[0]->rotation, app::fix360(h + 180));
        EXPECT_DOUBLE_EQ(ph[1]->rotation, h);
        std::vector<Point> all{a};
        for (size_t i = 0; i < ph.size(); ++i) {
            const auto& p = *ph[i];
            EXPECT_EQ(p.name, "phantom" + std::to_string(i + 1));
            EXPECT_EQ(p.path(), "images/airplane.png");
            EXPECT_EQ(p.width(), 65);
            EXPECT_TRUE(p.isVisible);
            EXPECT_EQ(p.parent(), map.get());
            if (i >= 2) {
                EXPECT_TRUE(p.rotation >= 0 && p.rotation <= 359 && p.rotation == std::floor(p.rotation));
            }
            // Inside the map window by a whole aircraft.
            Point c = contentOf(p);
            EXPECT_GE(c.x, 65);
            EXPECT_LE(c.x, 510 - 65);
            EXPECT_GE(c.y, 65);
            EXPECT_LE(c.y, 480 - 65);
            for (const Point& q : all) EXPECT_FALSE(overlapping({p.x, p.y}, q)) << p.name;
            all.push_back({p.x, p.y});
        }
        fca::endTestMode();
        app.wait(400);
    }
}

TEST_F(FindCorrectAircraftTest, PhantomsKeepTheirFirstPlaceOnceTheBudgetIsUsedUp) {
    // A window that leaves room for one point only: everything lands on it.
    auto o = options();
    o.mapRightBoundary = 130;
    o.mapBottomBoundary = 130;
    start(3, o);
    EXPECT_EQ(fca::attemptsUsed(), fca::kAttemptBudget);
    auto ph = fca::phantoms();
    ASSERT_EQ(ph.size(), 4u);
    for (const auto& p : ph) {
        Point c = contentOf(*p);
        EXPECT_DOUBLE_EQ(c.x, 65);
        EXPECT_DOUBLE_EQ(c.y, 65);
    }
}

TEST_F(FindCorrectAircraftTest, ILSQuestionHasThreeMirrorPhantomsAndLeavesTheStation) {
    nav1->moveTo(700, 400);
    const Point S{700, 400};
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        start(seed, options(true));
        EXPECT_DOUBLE_EQ(nav1->x, S.x);
        EXPECT_DOUBLE_EQ(nav1->y, S.y);
        const Point A{plane->topDownSprite->x, plane->topDownSprite->y};
        const double h = plane->topDownSprite->rotation;
        EXPECT_TRUE(A.x >= S.x - 500 && A.x <= S.x + 100) << A.x;
        const double off = std::abs(A.y - S.y);
        EXPECT_TRUE(off >= 20 && off <= 80 && off == std::floor(off)) << A.y;
        // No mirror image stands over the middle of the real aircraft.
        EXPECT_GT(std::abs(A.x - (S.x - 225)), 65.0 / 4);

        auto ph = fca::phantoms();
        ASSERT_EQ(ph.size(), 3u);
        struct Expect {
            Point at;
            double heading;
        } want[] = {{{2 * S.x - 450 - A.x, A.y}, app::fix360(h - 180)},
                    {{2 * S.x - 450 - A.x, 2 * S.y - A.y}, h},
                    {{A.x, 2 * S.y - A.y}, app::fix360(h - 180)}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(ph[i]->x, want[i].at.x) << i;
            EXPECT_DOUBLE_EQ(ph[i]->y, want[i].at.y) << i;
            EXPECT_DOUBLE_EQ(ph[i]->rotation, want[i].heading) << i;
        }
        fca::endTestMode();
        app.wait(400);
        EXPECT_DOUBLE_EQ(nav1->x, S.x);
    }
}

// One right answer: with a station far to the east, every place of a narrow window has nearly the same
// bearing, so the phantom with the aircraft's own heading would often read the same as the aircraft
// on every instrument if only the overlap rule placed it.
TEST_F(FindCorrectAircraftTest, NoPhantomReadsTheSameAsTheAircraft) {
    build(30000, 800, {});
    nav1->moveTo(29000, 400);
    auto o = options();
    o.shouldMoveNavStation = false;
    o.instrumentStations.clear();
    o.mapRightBoundary = 200;
    auto bearing = [](Point from, Point to) {
        return app::fix360(std::atan2(to.x - from.x, from.y - to.y) * 180 / std::numbers::pi);
    };
    const Point S{29000, 400};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        start(seed, o);
        const Point A{plane->topDownSprite->x, plane->topDownSprite->y};
        const double h = plane->topDownSprite->rotation;
        for (const auto& p : fca::phantoms()) {
            const Point P{p->x, p->y};
            double dh = std::abs(app::fix360(p->rotation - h));
            dh = std::min(dh, 360 - dh);
            double db = std::abs(bearing(A, S) - bearing(P, S));
            db = std::min(db, 360 - db);
            const double dDME =
                std::abs(std::hypot(S.x - A.x, S.y - A.y) - std::hypot(S.x - P.x, S.y - P.y)) / kUnitsPerNM;
            EXPECT_TRUE(dh >= 5 || db >= 5 || dDME >= 0.1)
                << p->name << " dh " << dh << " db " << db << " dDME " << dDME;
        }
        fca::endTestMode();
        app.wait(400);
    }
}

TEST(FindCorrectAircraftPicture, TellsApartWhatTheInstrumentsShow) {
    const std::vector<Point> one{{0, 0}};
    const double nm = kUnitsPerNM;
    struct Case {
        const char* what;
        Point a;
        double ha;
        Point b;
        double hb;
        std::vector<Point> stations;
        bool same;
    } cases[] = {
        {"same place and heading", {0, 1000}, 90, {0, 1000}, 90, one, true},
        {"headings 4.9 apart", {0, 1000}, 358, {0, 1000}, 2.9, one, true},
        {"headings 5 apart", {0, 1000}, 90, {0, 1000}, 95, one, false},
        {"DME 0.09 NM apart", {0, 1000}, 90, {0, 1000 + 0.09 * nm}, 90, one, true},
        {"DME 0.1 NM apart", {0, 1000}, 90, {0, 1000 + 0.1001 * nm}, 90, one, false},
        {"same DME, 4 degrees round",
         {0, 1000},
         90,
         {1000 * std::sin(4 * std::numbers::pi / 180), 1000 * std::cos(4 * std::numbers::pi / 180)},
         90,
         one,
         true},
        {"same DME, 6 degrees round",
         {0, 1000},
         90,
         {1000 * std::sin(6 * std::numbers::pi / 180), 1000 * std::cos(6 * std::numbers::pi / 180)},
         90,
         one,
         false},
        {"a second station tells them apart",
         {0, 1000},
         90,
         {1000 * std::sin(2 * std::numbers::pi / 180), 1000 * std::cos(2 * std::numbers::pi / 180)},
         90,
         {{0, 0}, {0, 1100}},
         false},
        {"no station: the heading alone", {0, 0}, 10, {500, 500}, 12, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fca::sameInstrumentPicture(c.a, c.ha, c.b, c.hb, c.stations, nm), c.same) << c.what;
}

// --- start and the prompt -----------------------------------------------------------------------------

TEST_F(FindCorrectAircraftTest, StartTakesOverTheAircraftAndPrompts) {
    takeLog();
    start(5, options());
    EXPECT_TRUE(fca::isTestRunning());
    EXPECT_TRUE(plane->disableDrag);
    EXPECT_TRUE(hdg->freeze);
    EXPECT_FALSE(map->contrail->isVisible);
    EXPECT_EQ(takeLog().prints, std::vector<std::string>{"Starting test mode ...."});
    auto m = app::currentQuickMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), "Tap the correct aircraft");
    EXPECT_EQ(m->parent(), view.get());
    Point c = contentOf(*m);
    EXPECT_DOUBLE_EQ(c.x, 255);
    EXPECT_DOUBLE_EQ(c.y, 100);
    // The dump shows the question.
    auto s = fca::publishedState();
    EXPECT_EQ(s["isTestRunning"], true);
    EXPECT_EQ(s["answered"], false);
    ASSERT_EQ(s["phantoms"].size(), 4u);
    EXPECT_EQ(s["phantoms"][1]["heading"], plane->topDownSprite->rotation);
    EXPECT_EQ(s["phantoms"][0]["x"], fca::phantoms()[0]->x);
}

TEST_F(FindCorrectAircraftTest, MissingOptionsStartNothing) {
    auto o = options();
    o.setHDGDelegate = nullptr;
    takeLog();
    fca::startTestMode(o);
    EXPECT_FALSE(fca::isTestRunning());
    EXPECT_FALSE(plane->disableDrag);
    EXPECT_EQ(takeLog().prints.size(), 1u);
}

// --- judging taps --------------------------------------------------------------------------------------

TEST_F(FindCorrectAircraftTest, WrongTapsAreMarkedOnceAndTheAircraftIsFoundAfterThem) {
    start(11, options());
    takeLog();
    const auto ph = fca::phantoms();
    ASSERT_EQ(ph.size(), 4u);
    const auto& wrong = fca::wrongMessages();
    for (const auto& p : ph) {
        SCOPED_TRACE(p->name);
        tapOn(*p);
        EXPECT_EQ(takeLog().sounds, std::vector<std::string>{"sounds/fail.wav"});
        EXPECT_NE(std::find(wrong.begin(), wrong.end(), message()), wrong.end()) << message();
        auto* mark = map->findByName("XMark");
        ASSERT_TRUE(mark);
        EXPECT_EQ(map->child(map->numChildren() - 1), mark);  // on top of the phantom it crosses out
        app.wait(100);
        // A second tap on the same phantom is no answer.
        tapOn(*p);
        EXPECT_TRUE(takeLog().sounds.empty());
        app.wait(600);
        EXPECT_EQ(p->alpha, 0);
        EXPECT_FALSE(p->isRemoved());  // stays until the phantoms go
    }
    EXPECT_EQ(countNamed("XMark"), 0);
    EXPECT_EQ(fca::phantoms().size(), 4u);
    EXPECT_EQ(fca::publishedState()["phantoms"][3]["tapped"], true);

    // The real aircraft is still the answer.
    tapOn(*plane->topDownSprite);
    EXPECT_EQ(takeLog().sounds, std::vector<std::string>{"sounds/success.wav"});
    const auto& right = fca::rightMessages();
    EXPECT_NE(std::find(right.begin(), right.end(), message()), right.end()) << message();
    EXPECT_TRUE(fca::isAnswered());
    auto* check = map->findByName("checkMark");
    ASSERT_TRUE(check);
    EXPECT_DOUBLE_EQ(check->x, plane->topDownSprite->x);
    EXPECT_DOUBLE_EQ(check->y, plane->topDownSprite->y);
    EXPECT_TRUE(fca::phantoms().empty());
    ASSERT_TRUE(fca::newTestButton());
    app.wait(600);
    for (const auto& p : ph) EXPECT_TRUE(p->isRemoved());
    EXPECT_EQ(countNamed("checkMark"), 0);
}

TEST_F(FindCorrectAircraftTest, AfterTheRightAnswerTheAircraftIsSilentUntilNewTest) {
    start(2, options());
    tapOn(*plane->topDownSprite);
    ASSERT_TRUE(fca::isAnswered());
    app.wait(1500);  // the praise has faded
    takeLog();
    tapOn(*plane->topDownSprite);
    app.wait(100);
    EXPECT_TRUE(takeLog().sounds.empty());
    EXPECT_EQ(message(), "");

    // The button: grey, 90 x 44, one size in from the window's bottom-right corner.
    auto b = fca::newTestButton();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->label(), "New Test");
    EXPECT_EQ(b->name, "NewTestButton");
    EXPECT_EQ(b->width(), 90);
    EXPECT_EQ(b->height(), 44);
    EXPECT_EQ(b->labelText()->fontSize(), 18);
    Point c = contentOf(*b);
    EXPECT_DOUBLE_EQ(c.x, 510 - 90);
    EXPECT_DOUBLE_EQ(c.y, 480 - 44);

    const int calls = headingCalls;
    pressNewTest();
    EXPECT_FALSE(fca::isAnswered());
    EXPECT_FALSE(fca::newTestButton());
    EXPECT_EQ(headingCalls, calls + 1);
    EXPECT_EQ(fca::phantoms().size(), 4u);
    tapOn(*plane->topDownSprite);
    EXPECT_EQ(takeLog().sounds, std::vector<std::string>{"sounds/success.wav"});
}

TEST_F(FindCorrectAircraftTest, NewTestWhileTheOldPhantomsFallKeepsTheNewList) {
    start(4, options());
    const auto old = fca::phantoms();
    tapOn(*plane->topDownSprite);
    app.wait(20);
    pressNewTest();  // the old phantoms are still falling
    const auto fresh = fca::phantoms();
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_FALSE(old[0]->isRemoved());
    EXPECT_EQ(map->findByName("phantom1"), fresh[0].get());
    app.wait(400);
    for (const auto& p : old) EXPECT_TRUE(p->isRemoved());
    ASSERT_EQ(fca::phantoms().size(), 4u);
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(fca::phantoms()[i], fresh[i]);
        EXPECT_FALSE(fresh[i]->isRemoved());
        EXPECT_EQ(fresh[i]->alpha, 1);
    }
    // The new question still takes answers.
    takeLog();
    tapOn(*fresh[2]);
    EXPECT_EQ(takeLog().sounds, std::vector<std::string>{"sounds/fail.wav"});
}

TEST_F(FindCorrectAircraftTest, RemovalCompletesOnceWhenTheFirstFallEnds) {
    start(6, options());
    const auto ph = fca::phantoms();
    int done = 0;
    fca::removePhantomAircraft([&] { ++done; });
    EXPECT_TRUE(fca::phantoms().empty());
    app.wait(150);
    EXPECT_EQ(done, 0);
    EXPECT_GT(ph[0]->alpha, 0);
    app.wait(200);
    EXPECT_EQ(done, 1);
    for (const auto& p : ph) EXPECT_TRUE(p->isRemoved());
    // Nothing left to remove: the completion is not called.
    fca::removePhantomAircraft([&] { ++done; });
    app.wait(400);
    EXPECT_EQ(done, 1);
}

// --- ending ---------------------------------------------------------------------------------------------

struct EndCase {
    const char* when;
    bool answered;
};

class FindCorrectAircraftEnd : public FindCorrectAircraftTest,
                               public ::testing::WithParamInterface<EndCase> {};

TEST_P(FindCorrectAircraftEnd, PutsEverythingBack) {
    hdg->setHDG(37);
    start(8, options());
    const auto ph = fca::phantoms();
    if (GetParam().answered) {
        tapOn(*plane->topDownSprite);
        ASSERT_TRUE(fca::newTestButton());
    }
    takeLog();
    fca::endTestMode();
    EXPECT_EQ(takeLog().prints, std::vector<std::string>{"ending test mode ...."});
    EXPECT_FALSE(fca::isTestRunning());
    EXPECT_TRUE(map->contrail->isVisible);
    EXPECT_FALSE(hdg->freeze);
    EXPECT_FALSE(plane->disableDrag);
    EXPECT_EQ(hdg->HDG, 37);
    EXPECT_EQ(plane->HDG, 37);
    EXPECT_DOUBLE_EQ(nav1->x, 300);
    EXPECT_DOUBLE_EQ(nav1->y, 300);
    EXPECT_FALSE(fca::newTestButton());
    EXPECT_EQ(view->findByName("NewTestButton"), nullptr);
    EXPECT_TRUE(fca::phantoms().empty());
    // The aircraft glides home; the phantoms fall away.
    EXPECT_NE(plane->topDownSprite->x, 500);
    app.wait(350);
    EXPECT_DOUBLE_EQ(plane->topDownSprite->x, 500);
    EXPECT_DOUBLE_EQ(plane->topDownSprite->y, 400);
    for (const auto& p : ph) EXPECT_TRUE(p->isRemoved());
    // The aircraft is no answer any more, and the card turns again.
    tapOn(*plane->topDownSprite);
    EXPECT_TRUE(takeLog().sounds.empty());
    hdg->setHDG(90);
    EXPECT_EQ(plane->HDG, 90);
    fca::endTestMode();  // a second end does nothing
    EXPECT_TRUE(takeLog().prints.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FindCorrectAircraftEnd,
                         ::testing::Values(EndCase{"DuringAQuestion", false},
                                           EndCase{"WhileNewTestShows", true}),
                         [](const auto& info) { return std::string(info.param.when); });

TEST_F(FindCorrectAircraftTest, AHiddenAircraftShowsDuringTheTestOnly) {
    build(1000, 800, app::AirplaneOptions{true, std::nullopt});
    plane->topDownSprite->alpha = 0;
    plane->profileSprite->alpha = 0;
    start(9, options());
    EXPECT_EQ(plane->topDownSprite->alpha, 1);
    EXPECT_EQ(plane->profileSprite->alpha, 0);
    takeLog();
    tapOn(*plane->topDownSprite);
    EXPECT_EQ(takeLog().sounds, std::vector<std::string>{"sounds/success.wav"});
    fca::endTestMode();
    EXPECT_EQ(plane->topDownSprite->alpha, 0);
    EXPECT_EQ(plane->profileSprite->alpha, 0);
}

TEST_F(FindCorrectAircraftTest, AShownAircraftKeepsItsSideViewHiddenOnlyDuringTheTest) {
    build(1000, 800, app::AirplaneOptions{true, std::nullopt});
    start(9, options(true));
    EXPECT_EQ(plane->profileSprite->alpha, 0);
    fca::endTestMode();
    EXPECT_EQ(plane->topDownSprite->alpha, 1);
    EXPECT_EQ(plane->profileSprite->alpha, 1);
}

// Started again before the glide home has ended, or while it runs, the test still returns the aircraft
// to where it was before the first start.
TEST_F(FindCorrectAircraftTest, RestartsKeepThePlaceBeforeAnyTest) {
    start(12, options());
    start(13, options());
    fca::endTestMode();
    app.wait(100);
    start(14, options());  // mid-glide
    fca::endTestMode();
    app.wait(400);
    EXPECT_DOUBLE_EQ(plane->topDownSprite->x, 500);
    EXPECT_DOUBLE_EQ(plane->topDownSprite->y, 400);
    EXPECT_DOUBLE_EQ(nav1->x, 300);
}

// --- lifetime -------------------------------------------------------------------------------------------

TEST_F(FindCorrectAircraftTest, AScreenLeftDuringTheTestLeavesNothingToAct) {
    start(15, options());
    tapOn(*plane->topDownSprite);  // phantoms falling, marks fading, button shown
    view->removeSelf();
    view.reset();
    map.reset();
    nav1.reset();
    nav2.reset();
    plane.reset();
    hdg.reset();
    app.wait(600);
    EXPECT_FALSE(fca::isTestRunning());
    fca::generateNewTest();
    fca::showNewTestButton();
    fca::removePhantomAircraft();
    EXPECT_TRUE(fca::phantoms().empty());
    fca::endTestMode();
    app.wait(400);
}

}  // namespace
