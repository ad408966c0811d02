// The find-the-correct-aircraft test on a small world: a 1000 x 800 map placed at (-200, -100) on the
// stage, so that map and content coordinates differ, with two stations, the aircraft, a heading
// indicator that turns it and two navigation displays (an HSI on NAV1, an RMI on NAV2). The map window
// is the content area's left 510 x 480.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TestApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavDisplay.h"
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
    std::shared_ptr<app::NavDisplay> display1, display2;
    int headingCalls = 0;

    void SetUp() override { build(1000, 800, {}); }
    void TearDown() override { fca::endTestMode(); }

    void build(double mapW, double mapH, app::AirplaneOptions planeOptions, Point mapAt = {kMapX, kMapY}) {
        app::sounds::reset();
        app::sounds::isSoundOn = true;
        view->removeAll();
        map = app::MapArea::create(mapW, mapH);
        map->x = mapAt.x;
        map->y = mapAt.y;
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
        display1 = app::NavDisplay::create(plane, std::weak_ptr<app::NavStationLike>(nav1), 2, "1");
        display2 = app::NavDisplay::create(plane, std::weak_ptr<app::NavStationLike>(nav2), 4, "2");
        display1->x = 630;
        display1->y = 80;
        display2->x = 630;
        display2->y = 400;
        display1->xScale = display1->yScale = display2->xScale = display2->yScale = 0.5;
        view->insert(display1);
        view->insert(display2);
        std::weak_ptr<app::Airplane> weakPlane = plane;
        std::weak_ptr<app::HDGIndicator> weakHdg = hdg;
        auto refresh = [w1 = std::weak_ptr<app::NavDisplay>(display1),
                        w2 = std::weak_ptr<app::NavDisplay>(display2)] {
            for (const auto& w : {w1, w2})
                if (auto d = w.lock()) d->update();
        };
        hdg->addHDGChangeObserver([weakPlane, weakHdg, refresh] {
            if (auto p = weakPlane.lock()) p->setHDG(weakHdg.lock()->HDG);
            refresh();
        });
        plane->addOnMovedObserver(refresh);
        nav1->addOnMovedObserver(refresh);
        nav2->addOnMovedObserver(refresh);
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
        o.displays = {display1};
        if (!ils) o.displays.push_back(display2);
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

// Whether a tap at point p would land on an image of 65 x 65 at c turned by `rotation` degrees.
bool onImage(Point p, Point c, double rotation) {
    const double r = -rotation * std::numbers::pi / 180;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return std::abs(dx * std::cos(r) - dy * std::sin(r)) <= 32.5 &&
           std::abs(dx * std::sin(r) + dy * std::cos(r)) <= 32.5;
}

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
        // The aircraft was placed where all four lie wholly in the window and none covers the middle
        // of one drawn below it (a tap on the aircraft's centre is the aircraft's).
        std::vector<std::pair<Point, double>> all{{A, h}};
        for (const auto& p : ph) all.push_back({{p->x, p->y}, p->rotation});
        for (size_t i = 0; i < all.size(); ++i) {
            Point c{all[i].first.x + kMapX, all[i].first.y + kMapY};
            EXPECT_TRUE(c.x >= 32.5 && c.x <= 510 - 32.5 && c.y >= 32.5 && c.y <= 480 - 32.5) << i;
            for (size_t above = i + 1; above < all.size(); ++above)
                EXPECT_FALSE(onImage(all[i].first, all[above].first, all[above].second))
                    << i << " under " << above;
        }
        fca::endTestMode();
        app.wait(400);
        EXPECT_DOUBLE_EQ(nav1->x, S.x);
    }
}

// One right answer, judged by what the displays themselves show: NAV1's HSI pegs beyond 10 degrees of
// deviation and shows only the side and the flag, so with NAV1 in the middle of the window and DME
// labels that print the same figure over a wide ring (a large mile), many places other than the
// aircraft's own look the same as it to the one with its heading. Bearings alone would tell them apart.
TEST_F(FindCorrectAircraftTest, NoPhantomShowsWhatTheAircraftShows) {
    auto o = options();
    o.displays = {display1};
    o.mapUnitsPerNM = 3000;
    display1->setOBS(30);
    auto shown = [&](Point at, double heading) {
        // Where the aircraft is, the display shows it: put it there for a moment.
        auto& sprite = *plane->topDownSprite;
        const Point keep{sprite.x, sprite.y};
        const double keepRotation = sprite.rotation;
        sprite.x = at.x;
        sprite.y = at.y;
        sprite.rotation = heading;
        display1->update();
        struct {
            double heading, deflection, DME;
            app::NavDisplay::Flag flag;
        } r{heading, display1->cdiDeflection, app::roundAndTrunc(display1->distanceInPixels() / 3000, 1),
            display1->flag()};
        sprite.x = keep.x;
        sprite.y = keep.y;
        sprite.rotation = keepRotation;
        display1->update();
        return r;
    };
    int pegged = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        start(seed, o);
        const auto a =
            shown({plane->topDownSprite->x, plane->topDownSprite->y}, plane->topDownSprite->rotation);
        pegged += std::abs(a.deflection) == 50;
        for (const auto& p : fca::phantoms()) {
            const auto b = shown({p->x, p->y}, p->rotation);
            double dh = std::abs(app::fix360(a.heading - b.heading));
            dh = std::min(dh, 360 - dh);
            EXPECT_FALSE(dh < 5 && a.flag == b.flag && std::abs(a.deflection - b.deflection) < 5 &&
                         a.DME == b.DME)
                << p->name << " heading " << b.heading << " deflection " << b.deflection;
        }
        fca::endTestMode();
        app.wait(400);
    }
    EXPECT_GT(pegged, 50);  // the case this is about came up
}

TEST(FindCorrectAircraftPicture, TellsApartWhatTheFacesShow) {
    using Flag = app::NavDisplay::Flag;
    auto hsi = [](double deflection, Flag flag, double DME = 1.2) {
        return fca::Picture::Display{{"HSI", deflection, flag, 0, 0}, DME};
    };
    auto needle = [](const char* face, double bearing, double DME = 1.2) {
        return fca::Picture::Display{{face, 0, Flag::NAV, bearing, 0}, DME};
    };
    auto pic = [](double heading, std::vector<fca::Picture::Display> d) { return fca::Picture{heading, d}; };
    struct Case {
        const char* what;
        fca::Picture a, b;
        bool same;
    } cases[] = {
        {"both pegged left, TO", pic(169, {hsi(-50, Flag::TO)}), pic(169, {hsi(-50, Flag::TO)}), true},
        {"pegged left and right", pic(169, {hsi(-50, Flag::TO)}), pic(169, {hsi(50, Flag::TO)}), false},
        {"TO and FROM", pic(169, {hsi(-50, Flag::TO)}), pic(169, {hsi(-50, Flag::FROM)}), false},
        {"deflections 4.9 apart", pic(90, {hsi(10, Flag::TO)}), pic(90, {hsi(14.9, Flag::TO)}), true},
        {"deflections 5 apart", pic(90, {hsi(10, Flag::TO)}), pic(90, {hsi(15, Flag::TO)}), false},
        {"headings 4.9 apart", pic(358, {hsi(0, Flag::TO)}), pic(2.9, {hsi(0, Flag::TO)}), true},
        {"headings 5 apart", pic(90, {hsi(0, Flag::TO)}), pic(95, {hsi(0, Flag::TO)}), false},
        {"DME labels differ", pic(90, {hsi(0, Flag::TO, 1.2)}), pic(90, {hsi(0, Flag::TO, 1.3)}), false},
        {"RMI 4 degrees apart", pic(90, {needle("RMI", 358)}), pic(90, {needle("RMI", 2)}), true},
        {"RMI 6 degrees apart", pic(90, {needle("RMI", 40)}), pic(90, {needle("RMI", 46)}), false},
        {"ADF relative bearings", pic(90, {needle("ADF", 100)}), pic(90, {needle("ADF", 106)}), false},
        {"the second display tells them apart", pic(90, {hsi(-50, Flag::TO), needle("RMI", 40)}),
         pic(90, {hsi(-50, Flag::TO), needle("RMI", 60)}), false},
        {"no display: the heading alone", pic(10, {}), pic(12, {}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(fca::samePicture(c.a, c.b), c.same) << c.what;
}

// A tap on a candidate's centre is that candidate's: every phantom, then the aircraft at once (the
// phantoms just crossed out still lie where they were), in both variants. Turned by 45 degrees, an ILS
// phantom reaches furthest: the host here turns the aircraft to 45 whatever heading it is given.
TEST_F(FindCorrectAircraftTest, ATapOnACandidatesCentreIsThatCandidates) {
    nav1->moveTo(700, 400);
    for (int variant = 0; variant < 3; ++variant) {
        const bool ils = variant > 0;
        for (std::uint32_t seed = 1; seed <= 150; ++seed) {
            SCOPED_TRACE(std::string(ils ? "ILS" : "VOR/NDB") + (variant == 2 ? " at 45" : "") + " seed " +
                         std::to_string(seed));
            auto o = options(ils);
            if (variant == 2) o.setHDGDelegate = [this](double) { hdg->setHDG(45); };
            start(seed, o);
            takeLog();
            const auto ph = fca::phantoms();
            for (const auto& p : ph) {
                tapOn(*p);
                const auto s = fca::publishedState()["phantoms"];
                int marked = 0;
                for (size_t i = 0; i < ph.size(); ++i) marked += s[i]["tapped"] == true;
                EXPECT_EQ(s[size_t(std::stoi(p->name.substr(7)) - 1)]["tapped"], true) << p->name;
                EXPECT_EQ(marked, std::stoi(p->name.substr(7))) << p->name;
            }
            tapOn(*plane->topDownSprite);
            EXPECT_TRUE(fca::isAnswered());
            auto l = takeLog().sounds;
            EXPECT_EQ(l.size(), ph.size() + 1);
            if (!l.empty()) {
                EXPECT_EQ(l.back(), "sounds/success.wav");
            }
            fca::endTestMode();
            app.wait(400);
            nav1->moveTo(700, 400);
        }
    }
}

// What is drawn over the map window (a drop-down button, the open top bar) keeps every candidate off
// it, in both variants, at a zoom and with the map where it happens to be.
TEST_F(FindCorrectAircraftTest, CandidatesLieClearOfWhatIsDrawnOverTheWindow) {
    build(3000, 2000, {});  // covers the window at half size too
    auto bar = engine::newRect(view.get(), 255, 30, 510, 60);
    auto button = engine::newRect(view.get(), 255, 250, 120, 60);
    auto faded = engine::newRect(view.get(), 255, 400, 510, 160);
    faded->alpha = 0;  // faded out: covers nothing
    int underFaded = 0;
    for (bool ils : {false, true}) {
        for (double zoom : {1.0, 0.5}) {
            if (ils && zoom != 1) continue;  // the ILS world is not zoomed
            map->xScale = map->yScale = zoom;
            nav1->moveTo(700, 400);
            for (std::uint32_t seed = 1; seed <= 30; ++seed) {
                SCOPED_TRACE(std::string(ils ? "ILS" : "VOR/NDB") + " zoom " + std::to_string(zoom) +
                             " seed " + std::to_string(seed));
                auto o = options(ils);
                o.coveredAreas = fca::coveredBy({bar, button, faded});
                start(seed, o);
                std::vector<const engine::DisplayObject*> all{plane->topDownSprite.get()};
                for (const auto& p : fca::phantoms()) all.push_back(p.get());
                for (const auto* c : all) {
                    const Point at = contentOf(*c);
                    const double half = 32.5 * zoom;
                    const engine::Bounds box{at.x - half, at.y - half, at.x + half, at.y + half};
                    EXPECT_TRUE(box.xMin >= 0 && box.xMax <= 510 && box.yMin >= 60 && box.yMax <= 480)
                        << c->name << " " << at.x << ", " << at.y;
                    EXPECT_FALSE(box.xMax > 195 && box.xMin < 315 && box.yMax > 220 && box.yMin < 280)
                        << c->name << " under the button at " << at.x << ", " << at.y;
                    underFaded += box.yMax > 320;
                }
                fca::endTestMode();
                app.wait(400);
                nav1->moveTo(700, 400);
            }
        }
    }
    EXPECT_GT(underFaded, 0);
}

// Two phantoms exactly one aircraft apart touch, and touching counts as overlapping, whatever fraction
// the map's offset adds to their map positions. Judged on the screen, where the places are whole.
TEST_F(FindCorrectAircraftTest, TouchingCandidatesCountAsOverlapping) {
    build(1000, 800, {}, {-200.7, -100.1});
    auto o = options();
    o.mapRightBoundary = 300;  // a small window: close calls are many
    o.mapBottomBoundary = 300;
    int close = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        start(seed, o);
        if (fca::attemptsUsed() < fca::kAttemptBudget) {
            std::vector<Point> all{contentOf(*plane->topDownSprite)};
            for (const auto& p : fca::phantoms()) all.push_back(contentOf(*p));
            for (size_t i = 0; i < all.size(); ++i)
                for (size_t k = i + 1; k < all.size(); ++k) {
                    const double dx = std::round(std::abs(all[i].x - all[k].x)),
                                 dy = std::round(std::abs(all[i].y - all[k].y));
                    close += (dx == 66 && dy <= 65) || (dy == 66 && dx <= 65);
                    EXPECT_FALSE(dx <= 65 && dy <= 65) << i << " and " << k << ": " << dx << ", " << dy;
                }
        }
        fca::endTestMode();
        app.wait(400);
    }
    EXPECT_GT(close, 20);  // places just clear of touching were taken, so ties came up too
}

// Nothing of a question answers a touch that began before it: a finger already down where the next
// question puts its aircraft, lifted after "New Test" was released by another finger.
TEST_F(FindCorrectAircraftTest, ATouchFromBeforeTheQuestionAnswersNothingOfIt) {
    // Where the second question puts the aircraft, learnt from a first run of the same seed.
    auto run = [&](std::optional<Point> fingerAt) {
        start(21, options());
        tapOn(*plane->topDownSprite);
        app.wait(400);
        auto b = fca::newTestButton();
        const Point c = contentOf(*b);
        if (fingerAt) app.touch(engine::TouchPhase::Began, 5, fingerAt->x, fingerAt->y);
        app.touch(engine::TouchPhase::Began, 1, c.x, c.y);
        app.wait(50);
        app.touch(engine::TouchPhase::Ended, 1, c.x, c.y);
        EXPECT_FALSE(fca::isAnswered());
        const Point next = contentOf(*plane->topDownSprite);
        takeLog();
        if (fingerAt) {
            app.touch(engine::TouchPhase::Ended, 5, fingerAt->x, fingerAt->y);
            app.wait(50);
        }
        return next;
    };
    const Point next = run(std::nullopt);
    fca::endTestMode();
    app.wait(400);
    EXPECT_EQ(run(next).x, next.x) << "the same question again";
    EXPECT_FALSE(fca::isAnswered());
    EXPECT_TRUE(takeLog().sounds.empty());
    // A touch that begins now is an answer.
    tapOn(*plane->topDownSprite);
    EXPECT_TRUE(fca::isAnswered());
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
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.when; }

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
