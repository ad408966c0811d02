#pragma once
// The find-the-correct-aircraft test, shared by the VOR/NDB and the ILS trainers.
//
// A question puts the real aircraft at a random place with a random heading and scatters look-alike
// phantoms over the map beside it; the instruments show only the real aircraft's situation and the
// user taps the one that matches them. A wrong tap is crossed out ("fail" sound, a short message);
// the right tap is ticked and praised ("success"), the phantoms fall off the screen and a "New Test"
// button opens the next question. There is no score.
//
// One test exists for the whole app (module-level state). It refers to the host's views weakly: when
// the host's screen goes away mid-test, every operation here quietly does nothing.
//
// How a host uses it:
//
//     FindCorrectAircraft::Options o;
//     o.sceneGroup = view;  o.airplane = airplane;  o.hdgIndicator = hdg;  o.navStation = nav1;
//     o.mapArea = map;      o.mapLeftBoundary = ...; (the map window in content coordinates)
//     o.setHDGDelegate = [weakScene](double h) { if (auto s = weakScene.lock()) s->setHDGDelegate(h); };
//     o.shouldMoveNavStation = true;             // VOR/NDB; the ILS trainer leaves it false
//     o.isILS = false;                           // the ILS trainer sets true
//     o.displays = {nav1Display, nav2Display};   // what the instruments show, to keep answers apart
//     o.coveredAreas = FindCorrectAircraft::coveredBy({dropDownBtn, topBar, labels});
//     FindCorrectAircraft::startTestMode(o);     // on "Test"
//     ...
//     FindCorrectAircraft::endTestMode();        // on "Test" again (and when the screen is left)
//
// What the host must do around it:
// - its own tap listener on the aircraft's topDownSprite must not claim taps while a test runs
//   (return false), so that the test's listener, added after it, gets them;
// - setHDGDelegate must turn the heading indicator, whose observer turns the aircraft: the test reads
//   the aircraft's new rotation right after calling it;
// - after endTestMode the aircraft (heading, position, opacity), the station, the contrail and the
//   drag/freeze flags are as they were at startTestMode; the aircraft's glide home takes 300 ms, and
//   settledPosition gives where it ends (what a screen left meanwhile saves).
//
// Every question is fair: each candidate (the aircraft and its phantoms) lies wholly inside the visible
// map window and clear of the controls drawn over it, none covers the centre of one drawn below it (a
// tap on a candidate's centre is that candidate's), and no phantom shows the aircraft's picture on the
// instruments. Nothing of a question answers a touch that began before the question existed.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UIComponents/NavDisplay.h"
#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"

namespace app {

class Airplane;
class HDGIndicator;
class MapArea;

namespace FindCorrectAircraft {

// The options of startTestMode.
struct Options {
    // Group in which the quick messages and the "New Test" button are shown (the screen's view).
    std::shared_ptr<engine::Group> sceneGroup;
    // The real aircraft: placed, turned and judged by the test, restored at the end.
    std::shared_ptr<Airplane> airplane;
    // Frozen (its card ignores touches) while the test runs.
    std::shared_ptr<HDGIndicator> hdgIndicator;
    // VOR/NDB: the NAV1 station, moved to the middle of the map window for each question.
    // ILS: the localizer station (its reference point is the antenna), which anchors the mirror
    // positions and never moves. A Navstation is moved with its own moveTo; any other object is
    // placed by its position.
    std::shared_ptr<engine::DisplayObject> navStation;
    // Receives the phantoms and the marks; its `contrail` is hidden during the test.
    std::shared_ptr<MapArea> mapArea;
    // The map window in content coordinates. VOR/NDB: the visible map beside the instrument panel,
    // from the top of the visible screen to its viewable bottom. ILS: the same width over the top half
    // of the screen (the top-down view).
    double mapLeftBoundary = 0, mapRightBoundary = 0, mapTopBoundary = 0, mapBottomBoundary = 0;
    // The host's heading setter: it must turn the heading indicator and, through it, the aircraft.
    std::function<void(double)> setHDGDelegate;
    // Move navStation to the middle of the map window for every question (VOR/NDB).
    bool shouldMoveNavStation = false;
    // Three mirror-image phantoms about the localizer instead of four random ones.
    bool isILS = false;
    // (A VOR/NDB host's `moveNavStation` flag has no member here: shouldMoveNavStation decides.)

    // The navigation displays the user reads, each with a DME label for its station. A phantom that
    // would show the same picture as the aircraft (heading, every display's face, every DME label) is
    // placed again, so that each question has exactly one right answer.
    std::vector<std::shared_ptr<NavDisplay>> displays;
    // Map units in a nautical mile, for the DME labels (VOR/NDB: 40 feet a unit).
    double mapUnitsPerNM = 6076.1155 / 40;
    // What is drawn over the map window, in content coordinates, asked afresh for every question (see
    // coveredBy); no candidate is placed under it.
    std::function<std::vector<engine::Bounds>()> coveredAreas;
    // A drill that scores the test is told when each question opens (its phantoms placed), and of
    // each answer that counts: the first tap on a phantom (wrong) and the tap on the aircraft
    // (right). Either may be empty; each is called last, so it may end the test.
    std::function<void()> onQuestion;
    std::function<void(bool right)> onAnswer;
};

// The boxes of the controls given, as they show when asked: every part of each that is visible and not
// transparent counts (a control faded out or a bar slid away covers nothing).
std::function<std::vector<engine::Bounds>()> coveredBy(
    std::vector<std::weak_ptr<engine::DisplayObject>> controls);

// What the instruments show for an aircraft: its heading (the card), and for every display what its
// face shows and its DME label (NM to one decimal, as printed).
struct Picture {
    double heading = 0;
    struct Display {
        NavDisplay::Reading reading;
        double DME = 0;
    };
    std::vector<Display> displays;
};
// True when a reader could not tell the two apart: headings less than a card mark (5 degrees) apart,
// and on every display the same DME label and, by face, the same flag and deflections less than half
// a dot (5 units) apart (VOR, HSI: a needle pegged beyond 10 degrees shows only its side), or needles
// less than 5 degrees apart (ADF: the relative bearing, RMI: the bearing).
bool samePicture(const Picture& a, const Picture& b);

// Sizes, times and limits.
inline constexpr double kPhantomSize = 65;  // units, the same picture as the aircraft
inline constexpr const char* kPhantomImage = "images/airplane.png";
inline constexpr const char* kWrongMarkImage = "images/XMark.png";
inline constexpr const char* kRightMarkImage = "images/checkMark.png";
inline constexpr int kAttemptBudget = 2000;  // placements shared by all phantoms of a question
inline constexpr double kMarkFadeMs = 500;   // XMark, checkMark and a tapped phantom
inline constexpr double kFallMs = 300;       // phantoms falling off after the right answer
inline constexpr double kMessageDrop = 100;  // message this far below the map window's top
inline constexpr double kNewTestWidth = 90, kNewTestHeight = 44, kNewTestFontSize = 18;
inline constexpr const char* kNewTestButtonId = "NewTestButton";
inline constexpr const char* kStartMessage = "Tap the correct aircraft";
// Finest readings of the instruments: the heading card and the bearing cards are marked every 5
// degrees, the deviation dots stand 10 units apart. Pictures closer than this cannot be told apart.
inline constexpr double kHeadingResolution = 5;
inline constexpr double kBearingResolution = 5;
inline constexpr double kDeflectionResolution = 5;

// The verdicts, one of each list chosen with equal chance.
const std::vector<std::string>& wrongMessages();
const std::vector<std::string>& rightMessages();

// Starts a test: saves the aircraft's heading, position and opacity and the station's position,
// disables dragging of the aircraft, freezes the heading card, shows the top-down aircraft (hides the
// side view), hides the contrail, opens the first question and prompts "Tap the correct aircraft".
// A test that is already running is ended first.
void startTestMode(const Options& options);
// Ends the test and puts everything back as it was at startTestMode (the aircraft glides home over
// 300 ms); the phantoms fall away and the "New Test" button goes. Does nothing when no test runs.
void endTestMode();

// The steps of a question, public for hosts and tests; each does nothing without a running test.
// Opens a question: station to the middle (VOR/NDB), a random whole heading through setHDGDelegate,
// the aircraft at a random place, then the phantoms.
void generateNewTest();
// Makes the phantoms of the current question (see the .cpp for the placement rules).
void createPhantomAircraft();
// Takes every phantom out of the list at once; each falls to the bottom of the screen, fading, and is
// then removed. onComplete runs once, when the first phantom's fall ends; not at all without phantoms.
void removePhantomAircraft(std::function<void()> onComplete = {});
// Shows the "New Test" button (grey look, 90 x 44, font 18) in the scene group, one button width left
// of the map window's right edge and one height above its bottom; releasing it opens the next question.
void showNewTestButton();

// Tap handlers of the phantoms and of the aircraft's topDownSprite; both consume the tap, except a tap
// whose touch began before the question was opened, which neither answers nor takes.
bool phantomTapped(engine::DisplayObject* phantom, const engine::TapEvent& e);
bool correctAircraftTapped(const engine::TapEvent& e);

// --- what the test is doing, for hosts, tests and the driver ---
bool isTestRunning();
// The right aircraft was found and "New Test" is offered.
bool isAnswered();
// The phantoms of the current question, in the order made (empty once answered).
std::vector<std::shared_ptr<engine::Image>> phantoms();
// Placements counted for the current question (at most kAttemptBudget, except the ILS mirrors).
int attemptsUsed();
// The "New Test" button while it is shown.
std::shared_ptr<engine::widgets::PushButton> newTestButton();
// {"isTestRunning", "answered", "attempts", "phantoms": [{"name", "x", "y", "heading", "tapped"}]}, with
// x and y in map units; hosts publish it in their screen's state for the driver.
nlohmann::json publishedState();

// Where the aircraft stands as far as the user is concerned: its position, or while it glides home
// from a test, the place the glide ends.
engine::Point settledPosition(const Airplane& airplane);

}  // namespace FindCorrectAircraft
}  // namespace app
