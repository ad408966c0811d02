#include "quizzes/FindCorrectAircraft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/Navstation.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "libs/sounds.h"
#include "random.h"

namespace app::FindCorrectAircraft {

using engine::Point;

namespace {

struct PhantomEntry {
    std::weak_ptr<engine::Image> image;
    int tapListener = 0;
    double heading = 0;
    bool tapped = false;
};

// The one test of the app. Everything that is part of a screen's view is held weakly, so a test whose
// screen went away does nothing instead of touching freed objects.
struct State {
    bool running = false;
    std::weak_ptr<engine::Group> sceneGroup;
    std::weak_ptr<Airplane> airplane;
    std::weak_ptr<HDGIndicator> hdgIndicator;
    std::weak_ptr<engine::DisplayObject> navStation;
    std::weak_ptr<MapArea> mapArea;
    std::vector<std::weak_ptr<NavDisplay>> displays;
    std::function<std::vector<engine::Bounds>()> coveredAreas;
    double left = 0, right = 0, top = 0, bottom = 0;
    std::function<void(double)> setHDGDelegate;
    bool shouldMoveNavStation = false;
    bool isILS = false;
    int phantomCount = 4;
    double mapUnitsPerNM = 6076.1155 / 40;
    Point messagePosition;
    std::function<void()> onQuestion;
    std::function<void(bool)> onAnswer;

    // Taken at startTestMode, put back at endTestMode.
    struct Saved {
        double HDG = 0;
        double x = 0, y = 0;                // topDownSprite, in its parent's units
        double stationX = 0, stationY = 0;  // the station, in its parent's units
        double alpha = 1;                   // topDownSprite
    } saved;

    std::vector<PhantomEntry> phantoms;
    // Touches begun when the current question was opened: taps of these answer nothing of it.
    long long questionTouches = 0;
    int attempts = 0;
    bool answered = false;
    std::weak_ptr<engine::widgets::PushButton> newTestButton;
    std::weak_ptr<engine::Image> listenedSprite;  // the topDownSprite carrying correctTapListener
    int correctTapListener = 0;
    int phantomSerial = 0;

    // The aircraft's glide home after a test, so that a test started before it arrives saves the
    // place it is gliding to rather than a point on the way.
    struct HomeGlide {
        std::weak_ptr<Airplane> airplane;
        Point target;
        double until = -1;
    } homeGlide;
};

State& st() {
    static State s;
    return s;
}

bool hasRuntime() { return engine::Runtime::hasCurrent(); }

// The test's objects, when they all still exist.
struct Live {
    std::shared_ptr<Airplane> airplane;
    std::shared_ptr<MapArea> map;
    std::shared_ptr<engine::DisplayObject> station;
};
std::optional<Live> live() {
    State& s = st();
    if (!s.running || !hasRuntime()) return std::nullopt;
    Live l{s.airplane.lock(), s.mapArea.lock(), s.navStation.lock()};
    if (!l.airplane || !l.map || !l.station || !l.airplane->topDownSprite) return std::nullopt;
    return l;
}

// An object's position in the map area's own coordinates.
Point inMap(const MapArea& map, const engine::DisplayObject& obj) {
    const engine::Group* parent = obj.parent();
    if (parent == &map || !parent) return {obj.x, obj.y};
    Point c = parent->localToContent(obj.x, obj.y);
    return map.contentToLocal(c.x, c.y);
}

// A map point in the coordinates of an object's parent (where its x and y live).
Point mapToParent(const MapArea& map, const engine::DisplayObject& obj, Point p) {
    const engine::Group* parent = obj.parent();
    if (parent == &map || !parent) return p;
    Point c = map.localToContent(p.x, p.y);
    return parent->contentToLocal(c.x, c.y);
}

double angleBetween(double a, double b) {
    double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Whole numbers from lo to hi; an empty range collapses to its middle, so a map window too small for
// the aircraft still gives a point (the centre of the window) instead of none.
int drawWhole(double lo, double hi) {
    int a = int(std::ceil(lo)), b = int(std::floor(hi));
    if (a > b) return int(std::lround((lo + hi) / 2));
    return random::randomInt(a, b);
}

// Map positions come from whole content points through a map offset that may be fractional, so two
// images exactly touching may differ from the sum of their half sizes by a rounding error either way.
constexpr double kTie = 1e-6;
// An ILS heading for which this many places of the aircraft gave no fair question is drawn again.
constexpr int kILSTriesPerHeading = 100;

// Touching counts: centres no further apart than half the summed sizes on both axes (map units, the
// images unrotated).
bool overlap(Point a, double aw, double ah, Point b, double bw, double bh) {
    return std::abs(a.x - b.x) <= (aw + bw) / 2 + kTie && std::abs(a.y - b.y) <= (ah + bh) / 2 + kTie;
}

// Whether a point lies on an image of size w x h centred at c and turned by `rotation` degrees (map
// units): where a tap at that point would land on the image.
bool onTurnedImage(Point p, Point c, double w, double h, double rotation) {
    const double r = -rotation * std::numbers::pi / 180;
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double lx = dx * std::cos(r) - dy * std::sin(r), ly = dx * std::sin(r) + dy * std::cos(r);
    return std::abs(lx) <= w / 2 + kTie && std::abs(ly) <= h / 2 + kTie;
}

// Where a question may put its candidates, measured once per question: the map window and what is
// drawn over it, in content coordinates, and the aircraft's size on screen.
struct Room {
    engine::Bounds window;
    std::vector<engine::Bounds> covered;
    double w = 0, h = 0;  // the aircraft's unrotated size on screen

    // The candidate's box at map point p lies wholly in the window and under none of the covers.
    bool fits(const MapArea& map, Point p) const {
        const Point c = map.localToContent(p.x, p.y);
        const engine::Bounds box{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
        if (box.xMin < window.xMin - kTie || box.xMax > window.xMax + kTie || box.yMin < window.yMin - kTie ||
            box.yMax > window.yMax + kTie)
            return false;
        for (const auto& k : covered)
            if (!k.empty() && box.xMin < k.xMax && k.xMin < box.xMax && box.yMin < k.yMax &&
                k.yMin < box.yMax)
                return false;
        return true;
    }
};

Room measureRoom(const Live& l) {
    const State& s = st();
    Room room;
    room.window = {s.left, s.top, s.right, s.bottom};
    if (s.coveredAreas) room.covered = s.coveredAreas();
    const engine::Image& sprite = *l.airplane->topDownSprite;
    Point o = l.map->localToContent(0, 0), ux = l.map->localToContent(1, 0), uy = l.map->localToContent(0, 1);
    room.w = sprite.width() * std::abs(sprite.xScale) * std::hypot(ux.x - o.x, ux.y - o.y);
    room.h = sprite.height() * std::abs(sprite.yScale) * std::hypot(uy.x - o.x, uy.y - o.y);
    return room;
}

// A random point of the map window, far enough inside it that the whole aircraft shows, in map units
// (w and h: the aircraft's unrotated size on screen, its image size scaled by the map's zoom).
Point randomMapPoint(const Live& l, const Room& room) {
    const State& s = st();
    const double oy = engine::display().screenOriginY;
    const int x = drawWhole(s.left + room.w, s.right - room.w);
    const int y = drawWhole(s.top + room.h, s.bottom + oy - room.h);
    return l.map->contentToLocal(x, y);
}

// What the instruments would show for an aircraft at map point p heading h.
Picture pictureAt(const Live& l, Point p, double h) {
    const State& s = st();
    Picture pic;
    pic.heading = h;
    const Point at = mapToParent(*l.map, *l.airplane->topDownSprite, p);
    const double perNM = s.mapUnitsPerNM > 0 ? s.mapUnitsPerNM : 1;
    for (const auto& w : s.displays) {
        auto d = w.lock();
        if (!d || d->isRemoved()) continue;
        Picture::Display shown{d->readingAt(at, h), 0};
        shown.DME = roundAndTrunc(shown.reading.distance / perNM, 1);
        pic.displays.push_back(shown);
    }
    return pic;
}

void showMessage(const std::string& text) {
    const State& s = st();
    auto group = s.sceneGroup.lock();
    if (!group) return;
    Point p = group->contentToLocal(s.messagePosition.x, s.messagePosition.y);
    QuickMessageOptions o;
    o.x = p.x;
    o.y = p.y;
    DisplayQuickMessage(group.get(), text, o);
}

const std::string& pick(const std::vector<std::string>& list) {
    return list[size_t(random::randomInt(0, int(list.size()) - 1))];
}

// A mark ("XMark", "checkMark") on a map point that fades out and goes.
void showMark(MapArea& map, const char* image, const char* name, Point at) {
    auto mark = engine::newImage(&map, image);
    mark->name = name;
    mark->x = at.x;
    mark->y = at.y;
    // Its natural size in map units, so that it shrinks with the map like the aircraft it marks.
    engine::TransitionParams p;
    p.time = kMarkFadeMs;
    p.alpha = 0;
    std::weak_ptr<engine::Image> weak = mark;
    p.onComplete = [weak] {
        if (auto m = weak.lock()) m->removeSelf();
    };
    engine::to(mark, std::move(p));
}

void detachCorrectListener() {
    State& s = st();
    if (auto sprite = s.listenedSprite.lock(); sprite && s.correctTapListener)
        sprite->removeTapListener(s.correctTapListener);
    s.listenedSprite.reset();
    s.correctTapListener = 0;
}

void attachCorrectListener(engine::Image& sprite) {
    detachCorrectListener();
    State& s = st();
    s.correctTapListener =
        sprite.addTapListener([](const engine::TapEvent& e) { return correctAircraftTapped(e); });
    s.listenedSprite = std::static_pointer_cast<engine::Image>(sprite.shared_from_this());
}

void removeNewTestButton() {
    if (auto b = st().newTestButton.lock()) b->removeSelf();
    st().newTestButton.reset();
}

// Puts the station at a map point: a Navstation through its own moveTo (clamped, observers told),
// anything else by its position.
void placeStation(const Live& l, Point mapPoint) {
    if (auto* nav = dynamic_cast<Navstation*>(l.station.get())) {
        Point p = mapToParent(*l.map, *nav, mapPoint);
        nav->moveTo(p.x, p.y);
    } else {
        Point p = mapToParent(*l.map, *l.station, mapPoint);
        l.station->x = p.x;
        l.station->y = p.y;
    }
}

void moveAirplaneToMapPoint(const Live& l, Point mapPoint, bool animated) {
    Point p = mapToParent(*l.map, *l.airplane->topDownSprite, mapPoint);
    l.airplane->moveTo(p.x, p.y, std::nullopt, animated);
}

// The ILS phantoms: the aircraft's mirror images about the vertical line x = S.x - 225 and about the
// localizer's centre line y = S.y, in the order made.
struct Mirror {
    Point at;
    double heading;
};
std::array<Mirror, 3> ilsMirrors(Point S, Point A, double heading) {
    return {{{{2 * S.x - 450 - A.x, A.y}, fix360(heading - 180)},
             {{2 * S.x - 450 - A.x, 2 * S.y - A.y}, fix360(heading)},
             {{A.x, 2 * S.y - A.y}, fix360(heading - 180)}}};
}

// An ILS question with the aircraft at A heading h is fair when every candidate fits the room, no
// candidate covers the centre of one drawn below it (the aircraft lies lowest, the phantoms above it in
// order) and no phantom shows the aircraft's picture.
bool ilsQuestionIsFair(const Live& l, const Room& room, Point A, double h, Point S) {
    const auto mirrors = ilsMirrors(S, A, h);
    std::vector<Mirror> all{{A, fix360(h)}};
    all.insert(all.end(), mirrors.begin(), mirrors.end());
    for (const Mirror& m : all)
        if (!room.fits(*l.map, m.at)) return false;
    for (size_t below = 0; below < all.size(); ++below)
        for (size_t above = below + 1; above < all.size(); ++above)
            if (onTurnedImage(all[below].at, all[above].at, kPhantomSize, kPhantomSize, all[above].heading))
                return false;
    const Picture truth = pictureAt(l, A, h);
    for (const Mirror& m : mirrors)
        if (samePicture(pictureAt(l, m.at, m.heading), truth)) return false;
    return true;
}

}  // namespace

const std::vector<std::string>& wrongMessages() {
    static const std::vector<std::string> m{
        "OOps!", "Sorry, Try Again", "That's not it!", "Read the instruments!", "Nope :(", ":("};
    return m;
}

const std::vector<std::string>& rightMessages() {
    static const std::vector<std::string> m{"Nice job!",     "You rock!",    "Aced it!",
                                            "That's right!", "Doing great!", ":)"};
    return m;
}

bool samePicture(const Picture& a, const Picture& b) {
    if (angleBetween(a.heading, b.heading) >= kHeadingResolution) return false;
    if (a.displays.size() != b.displays.size()) return false;
    for (size_t i = 0; i < a.displays.size(); ++i) {
        const NavDisplay::Reading &ra = a.displays[i].reading, &rb = b.displays[i].reading;
        if (ra.face != rb.face || a.displays[i].DME != b.displays[i].DME) return false;
        if (ra.face == "VOR" || ra.face == "HSI") {
            if (ra.flag != rb.flag || std::abs(ra.cdiDeflection - rb.cdiDeflection) >= kDeflectionResolution)
                return false;
        } else if (angleBetween(ra.needle, rb.needle) >= kBearingResolution) {
            return false;
        }
    }
    return true;
}

std::function<std::vector<engine::Bounds>()> coveredBy(
    std::vector<std::weak_ptr<engine::DisplayObject>> controls) {
    return [controls = std::move(controls)] {
        std::vector<engine::Bounds> out;
        // Every shown part that draws something: a group of controls covers only where its parts are.
        std::function<void(const engine::DisplayObject&)> add = [&](const engine::DisplayObject& o) {
            if (!o.isVisible || o.alpha <= 0) return;
            if (auto* g = dynamic_cast<const engine::Group*>(&o)) {
                for (const auto& c : g->children()) add(*c);
                return;
            }
            const engine::Bounds b = o.contentBounds();
            if (!b.empty()) out.push_back(b);
        };
        for (const auto& w : controls)
            if (auto c = w.lock(); c && !c->isRemoved() && c->effectiveVisible() && c->effectiveAlpha() > 0)
                add(*c);
        return out;
    };
}

Point settledPosition(const Airplane& airplane) {
    const State& s = st();
    if (s.homeGlide.airplane.lock().get() == &airplane && hasRuntime() &&
        engine::rt().now() <= s.homeGlide.until)
        return s.homeGlide.target;
    return airplane.getLateralXY();
}

void startTestMode(const Options& options) {
    State& s = st();
    if (!options.sceneGroup || !options.airplane || !options.airplane->topDownSprite ||
        !options.hdgIndicator || !options.navStation || !options.mapArea || !options.setHDGDelegate) {
        engine::print(
            "FindCorrectAircraft: startTestMode needs sceneGroup, airplane, hdgIndicator, navStation, "
            "mapArea and setHDGDelegate");
        return;
    }
    // Started again on the same aircraft while a test runs: the state saved the first time stays, so
    // that the end still puts back what was there before any test.
    const bool restart = live() && s.airplane.lock() == options.airplane;
    if (restart) {
        removePhantomAircraft();
        removeNewTestButton();
        detachCorrectListener();
    }

    // 1. the options; the phantom count follows the variant
    s.phantoms.clear();
    s.running = true;
    s.answered = false;
    s.sceneGroup = options.sceneGroup;
    s.airplane = options.airplane;
    s.hdgIndicator = options.hdgIndicator;
    s.navStation = options.navStation;
    s.mapArea = options.mapArea;
    s.displays.assign(options.displays.begin(), options.displays.end());
    s.coveredAreas = options.coveredAreas;
    s.left = options.mapLeftBoundary;
    s.right = options.mapRightBoundary;
    s.top = options.mapTopBoundary;
    s.bottom = options.mapBottomBoundary;
    s.setHDGDelegate = options.setHDGDelegate;
    s.shouldMoveNavStation = options.shouldMoveNavStation;
    s.isILS = options.isILS;
    s.phantomCount = options.isILS ? 3 : 4;
    s.mapUnitsPerNM = options.mapUnitsPerNM;
    s.onQuestion = options.onQuestion;
    s.onAnswer = options.onAnswer;
    // 2. the message position
    s.messagePosition = {(s.left + s.right) / 2, s.top + kMessageDrop};
    // 3.
    engine::print("Starting test mode ....");
    Airplane& plane = *options.airplane;
    engine::Image& sprite = *plane.topDownSprite;
    // 4. the pre-test state
    if (!restart) {
        s.saved.HDG = plane.HDG;
        s.saved.x = sprite.x;
        s.saved.y = sprite.y;
        if (s.homeGlide.airplane.lock() == options.airplane && engine::rt().now() < s.homeGlide.until) {
            s.saved.x = s.homeGlide.target.x;
            s.saved.y = s.homeGlide.target.y;
        }
        s.saved.stationX = options.navStation->x;
        s.saved.stationY = options.navStation->y;
        s.saved.alpha = sprite.alpha;
    }
    s.homeGlide = {};
    // 5.
    plane.disableDrag = true;
    options.hdgIndicator->freeze = true;
    // 6. the top-down aircraft shows even when the user had hidden it; the side view does not
    sprite.alpha = 1;
    if (plane.profileSprite) plane.profileSprite->alpha = 0;
    // 7.
    if (options.mapArea->contrail) options.mapArea->contrail->isVisible = false;
    // 8.
    generateNewTest();
    // 9.
    showMessage(kStartMessage);
}

void generateNewTest() {
    auto l = live();
    if (!l) return;
    State& s = st();
    // 1. A question still open (a host asking for a new one) has its phantoms taken away first, so
    // none is left behind on the map.
    if (!s.phantoms.empty()) removePhantomAircraft();
    s.phantoms.clear();
    s.answered = false;
    removeNewTestButton();
    // A touch already down (the release of "New Test" itself, another finger) answers nothing of it.
    s.questionTouches = engine::rt().touchesBegun();
    // 2.
    attachCorrectListener(*l->airplane->topDownSprite);
    // 3. the station to the middle of the map window
    const auto& d = engine::display();
    if (s.shouldMoveNavStation)
        placeStation(*l, l->map->contentToLocal((s.left + s.right) / 2, d.contentHeight / 2));
    // 4. a whole heading, through the host so that the instruments follow
    s.setHDGDelegate(random::randomInt(0, 359));
    // setHDGDelegate is the host's code: it may have ended the test or dropped its view.
    l = live();
    if (!l) return;
    const Room room = measureRoom(*l);
    // 5. the aircraft, where it can be seen and tapped
    if (!s.isILS) {
        Point a = randomMapPoint(*l, room);
        for (int tries = 1; !room.fits(*l->map, a) && tries < kAttemptBudget; ++tries)
            a = randomMapPoint(*l, room);
        moveAirplaneToMapPoint(*l, a, false);
    } else {
        const Point S = inMap(*l->map, *l->station);
        Point a;
        // The phantoms stand where the mirrors put them, so it is the aircraft's place (and, when no
        // place suits its heading, the heading) that is drawn again until the question is fair. Of
        // the fair places the first where no two aircraft overlap is taken, or else the first where
        // they stand furthest apart (with the bar open over the plan view there is no room for more).
        std::optional<Point> best;
        double bestApart = -1;
        for (int tries = 0; tries < kAttemptBudget; ++tries) {
            if (!best && tries > 0 && tries % kILSTriesPerHeading == 0) {
                s.setHDGDelegate(random::randomInt(0, 359));
                l = live();
                if (!l) return;
            }
            a.x = S.x + random::randomInt(-500, 100);
            const double dy = random::randomInt(20, 80);
            a.y = random::coinFlip() ? S.y + dy : S.y - dy;
            if (!ilsQuestionIsFair(*l, room, a, l->airplane->topDownSprite->rotation, S)) continue;
            // Neighbours stand 2|dx| apart across the mirror line and 2|dy| apart across the course;
            // either gap is enough once it clears an aircraft.
            const double clear = kPhantomSize + 1;
            const double apart =
                std::min(2 * std::abs(a.x - (S.x - 225)), clear) + std::min(2 * std::abs(a.y - S.y), clear);
            if (apart > bestApart) {
                best = a;
                bestApart = apart;
            }
            if (apart >= 2 * clear) break;
        }
        if (best) a = *best;
        moveAirplaneToMapPoint(*l, a, false);
    }
    // 6.
    createPhantomAircraft();
    if (auto told = s.onQuestion) told();
}

void createPhantomAircraft() {
    auto l = live();
    if (!l) return;
    State& s = st();
    // 1. one budget for the whole question
    s.attempts = 0;
    const engine::Image& sprite = *l->airplane->topDownSprite;
    const Point A = inMap(*l->map, sprite);
    const double aw = sprite.width() * std::abs(sprite.xScale),
                 ah = sprite.height() * std::abs(sprite.yScale);
    const double heading = sprite.rotation;
    const Room room = measureRoom(*l);
    const Picture truth = pictureAt(*l, A, heading);
    const auto mirrors = ilsMirrors(inMap(*l->map, *l->station), A, heading);

    std::vector<Point> placed;
    for (int i = 1; i <= s.phantomCount; ++i) {
        PhantomEntry entry;
        // Phantom 1 has the reciprocal heading, phantom 2 the aircraft's own, the others a random one.
        // The heading is chosen before the place, so that the place can be checked against it.
        if (s.isILS)
            entry.heading = mirrors[size_t(i - 1)].heading;
        else if (i == 1)
            entry.heading = fix360(heading + 180);
        else if (i == 2)
            entry.heading = fix360(heading);
        else
            entry.heading = random::randomInt(0, 359);

        auto phantom = std::make_shared<engine::Image>();
        phantom->setPath(kPhantomImage);
        phantom->setSize(kPhantomSize, kPhantomSize);
        phantom->name = "phantom" + std::to_string(i);
        phantom->isVisible = false;

        Point p;
        if (s.isILS) {
            // The mirror positions (the aircraft was placed so that they make a fair question).
            p = mirrors[size_t(i - 1)].at;
        } else {
            p = randomMapPoint(*l, room);
            for (;;) {
                if (s.attempts < kAttemptBudget) ++s.attempts;
                bool bad = overlap(p, kPhantomSize, kPhantomSize, A, aw, ah);
                for (const Point& q : placed)
                    bad = bad || overlap(p, kPhantomSize, kPhantomSize, q, kPhantomSize, kPhantomSize);
                // Seen and tapped where it is drawn, and one right answer: a phantom under a control,
                // or one that would show the aircraft's picture, is placed again.
                bad = bad || !room.fits(*l->map, p) || samePicture(pictureAt(*l, p, entry.heading), truth);
                if (!bad || s.attempts >= kAttemptBudget) break;
                p = randomMapPoint(*l, room);
            }
        }
        placed.push_back(p);
        phantom->x = p.x;
        phantom->y = p.y;

        // 3. listed, on the map, answering taps
        l->map->insert(phantom);
        std::weak_ptr<engine::Image> weak = phantom;
        entry.image = phantom;
        entry.tapListener = phantom->addTapListener([weak](const engine::TapEvent& e) {
            auto self = weak.lock();
            return phantomTapped(self.get(), e);
        });
        s.phantoms.push_back(entry);
        // `dump phantomN` shows its heading and whether it was answered.
        phantom->stateProvider = [weak] {
            auto self = weak.lock();
            for (const auto& e : st().phantoms)
                if (self && e.image.lock() == self)
                    return nlohmann::json{{"heading", e.heading}, {"tapped", e.tapped}, {"listed", true}};
            return nlohmann::json{{"listed", false}};
        };
        // 4., 5.
        phantom->rotation = entry.heading;
        phantom->isVisible = true;
    }
}

bool phantomTapped(engine::DisplayObject* phantom, const engine::TapEvent& e) {
    auto l = live();
    if (!l || !phantom) return true;
    State& s = st();
    if (e.touchNumber <= s.questionTouches) return false;
    auto it = std::find_if(s.phantoms.begin(), s.phantoms.end(),
                           [&](const PhantomEntry& e) { return e.image.lock().get() == phantom; });
    if (it == s.phantoms.end() || it->tapped) return true;
    auto image = it->image.lock();
    // 1. no second answer from it; it fades but stays listed until the phantoms go
    it->tapped = true;
    image->removeTapListener(it->tapListener);
    it->tapListener = 0;
    engine::TransitionParams fade;
    fade.time = kMarkFadeMs;
    fade.alpha = 0;
    engine::to(image, std::move(fade));
    // 2.-4.
    showMark(*l->map, kWrongMarkImage, "XMark", inMap(*l->map, *image));
    sounds::play("fail");
    showMessage(pick(wrongMessages()));
    if (auto told = s.onAnswer) told(false);
    return true;
}

bool correctAircraftTapped(const engine::TapEvent& e) {
    auto l = live();
    State& s = st();
    if (!l || s.answered || e.touchNumber <= s.questionTouches) return false;
    // 1.-3.
    showMark(*l->map, kRightMarkImage, "checkMark", inMap(*l->map, *l->airplane->topDownSprite));
    sounds::play("success");
    showMessage(pick(rightMessages()));
    // 4.-6.
    s.answered = true;
    removePhantomAircraft();
    showNewTestButton();
    detachCorrectListener();
    if (auto told = s.onAnswer) told(true);
    return true;
}

void removePhantomAircraft(std::function<void()> onComplete) {
    State& s = st();
    // 1. The list is emptied before anything falls: the falls below refer only to their own phantoms,
    // so a question opened meanwhile keeps its list.
    std::vector<PhantomEntry> falling;
    falling.swap(s.phantoms);
    if (!hasRuntime()) return;
    bool first = true;
    for (auto& e : falling) {
        auto image = e.image.lock();
        if (!image || image->isRemoved()) continue;
        if (e.tapListener) image->removeTapListener(e.tapListener);
        // Renamed so that `dump phantom1` finds the new question's phantoms, not these.
        image->name = "fallingPhantom";
        engine::rt().cancelTransitionsOf(image.get());
        // 2. to the bottom edge of the content area, fading
        double bottom = image->y + engine::display().contentHeight;
        if (const engine::Group* parent = image->parent()) {
            Point c = parent->localToContent(image->x, image->y);
            bottom = parent->contentToLocal(c.x, engine::display().contentHeight).y;
        }
        engine::TransitionParams p;
        p.time = kFallMs;
        p.y = bottom;
        p.alpha = 0;
        p.easing = engine::Easing::InExpo;
        std::weak_ptr<engine::Image> weak = image;
        std::function<void()> done = first ? onComplete : std::function<void()>{};
        first = false;
        p.onComplete = [weak, done] {
            if (auto img = weak.lock()) img->removeSelf();
            // 3. the first phantom's fall ends the whole removal
            if (done) done();
        };
        engine::to(image, std::move(p));
    }
}

void showNewTestButton() {
    auto l = live();
    if (!l) return;
    State& s = st();
    auto group = s.sceneGroup.lock();
    if (!group) return;
    removeNewTestButton();
    engine::widgets::ButtonOptions o;
    o.id = kNewTestButtonId;
    o.label = "New Test";
    o.width = kNewTestWidth;
    o.height = kNewTestHeight;
    o.fontSize = kNewTestFontSize;
    o.look = engine::widgets::ButtonLook::Grey;
    o.minTouchSize = kMinTouchSize;
    Point c = group->contentToLocal(s.right - kNewTestWidth, s.bottom - kNewTestHeight);
    o.x = c.x;
    o.y = c.y;
    o.onRelease = [](const engine::widgets::ButtonEvent&) {
        removeNewTestButton();
        generateNewTest();
        return true;
    };
    s.newTestButton = engine::widgets::newButton(group.get(), o);
}

void endTestMode() {
    State& s = st();
    if (!s.running) return;
    engine::print("ending test mode ....");
    auto l = live();
    s.running = false;
    if (l) {
        // 2.-4.
        if (l->map->contrail) l->map->contrail->isVisible = true;
        if (auto hdg = s.hdgIndicator.lock()) hdg->freeze = false;
        l->airplane->topDownSprite->alpha = s.saved.alpha;
        if (l->airplane->profileSprite) l->airplane->profileSprite->alpha = s.saved.alpha;
        l->airplane->disableDrag = false;
        // 5.
        if (s.shouldMoveNavStation) {
            if (auto* nav = dynamic_cast<Navstation*>(l->station.get())) {
                nav->moveTo(s.saved.stationX, s.saved.stationY);
            } else {
                l->station->x = s.saved.stationX;
                l->station->y = s.saved.stationY;
            }
        }
        // 6., 7. heading, then the glide home
        if (s.setHDGDelegate) s.setHDGDelegate(s.saved.HDG);
        if (hasRuntime()) {
            l->airplane->moveTo(s.saved.x, s.saved.y, std::nullopt, true);
            s.homeGlide = {l->airplane, {s.saved.x, s.saved.y}, engine::rt().now() + Airplane::kGlideMs};
        }
    }
    // 8.-11.
    removePhantomAircraft();
    detachCorrectListener();
    removeNewTestButton();
    s.phantoms.clear();
    s.answered = false;
    s.setHDGDelegate = nullptr;
    s.onQuestion = nullptr;
    s.onAnswer = nullptr;
}

bool isTestRunning() { return live().has_value(); }
bool isAnswered() { return isTestRunning() && st().answered; }
int attemptsUsed() { return st().attempts; }

std::vector<std::shared_ptr<engine::Image>> phantoms() {
    std::vector<std::shared_ptr<engine::Image>> out;
    for (const auto& e : st().phantoms)
        if (auto p = e.image.lock()) out.push_back(p);
    return out;
}

std::shared_ptr<engine::widgets::PushButton> newTestButton() { return st().newTestButton.lock(); }

nlohmann::json publishedState() {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : st().phantoms)
        if (auto p = e.image.lock())
            list.push_back(
                {{"name", p->name}, {"x", p->x}, {"y", p->y}, {"heading", e.heading}, {"tapped", e.tapped}});
    return {{"isTestRunning", isTestRunning()},
            {"answered", isAnswered()},
            {"attempts", st().attempts},
            {"phantoms", list}};
}

}  // namespace app::FindCorrectAircraft
