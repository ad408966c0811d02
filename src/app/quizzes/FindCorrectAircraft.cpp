#include "quizzes/FindCorrectAircraft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    std::vector<std::weak_ptr<engine::DisplayObject>> otherStations;
    double left = 0, right = 0, top = 0, bottom = 0;
    std::function<void(double)> setHDGDelegate;
    bool shouldMoveNavStation = false;
    bool isILS = false;
    int phantomCount = 4;
    double mapUnitsPerNM = 6076.1155 / 40;
    Point messagePosition;

    // Taken at startTestMode, put back at endTestMode.
    struct Saved {
        double HDG = 0;
        double x = 0, y = 0;                // topDownSprite, in its parent's units
        double stationX = 0, stationY = 0;  // the station, in its parent's units
        double alpha = 1;                   // topDownSprite
    } saved;

    std::vector<PhantomEntry> phantoms;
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

// A random point of the map window, far enough inside it that the whole aircraft shows, in map units.
Point randomMapPoint(const Live& l) {
    const State& s = st();
    const engine::Image& sprite = *l.airplane->topDownSprite;
    // The aircraft's unrotated size on screen: its image size scaled by the map's zoom.
    Point o = l.map->localToContent(0, 0), ux = l.map->localToContent(1, 0), uy = l.map->localToContent(0, 1);
    const double sx = std::hypot(ux.x - o.x, ux.y - o.y), sy = std::hypot(uy.x - o.x, uy.y - o.y);
    const double w = sprite.width() * std::abs(sprite.xScale) * sx;
    const double h = sprite.height() * std::abs(sprite.yScale) * sy;
    const double oy = engine::display().screenOriginY;
    const int x = drawWhole(s.left + w, s.right - w);
    const int y = drawWhole(s.top + h, s.bottom + oy - h);
    return l.map->contentToLocal(x, y);
}

// Touching counts: centres no further apart than half the summed sizes on both axes (map units, the
// images unrotated).
bool overlap(Point a, double aw, double ah, Point b, double bw, double bh) {
    return std::abs(a.x - b.x) <= (aw + bw) / 2 && std::abs(a.y - b.y) <= (ah + bh) / 2;
}

std::vector<Point> stationPoints(const Live& l) {
    std::vector<Point> out{inMap(*l.map, *l.station)};
    for (const auto& w : st().otherStations)
        if (auto o = w.lock(); o && !o->isRemoved()) out.push_back(inMap(*l.map, *o));
    return out;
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
        sprite.addTapListener([](const engine::TapEvent&) { return correctAircraftTapped(); });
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

bool sameInstrumentPicture(Point a, double ha, Point b, double hb, const std::vector<Point>& stations,
                           double mapUnitsPerNM) {
    if (angleBetween(ha, hb) >= kHeadingResolution) return false;
    const double perNM = mapUnitsPerNM > 0 ? mapUnitsPerNM : 1;
    for (const Point& s : stations) {
        // Bearing to the station, clockwise from north (map y grows south).
        auto bearing = [&](Point p) { return std::atan2(s.x - p.x, -(s.y - p.y)) * 180 / std::numbers::pi; };
        if (angleBetween(bearing(a), bearing(b)) >= kBearingResolution) return false;
        const double da = std::hypot(s.x - a.x, s.y - a.y) / perNM;
        const double db = std::hypot(s.x - b.x, s.y - b.y) / perNM;
        if (std::abs(da - db) >= kDMEResolutionNM) return false;
    }
    return true;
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
    s.otherStations.clear();
    for (const auto& o : options.instrumentStations)
        if (o && o != options.navStation) s.otherStations.push_back(o);
    s.left = options.mapLeftBoundary;
    s.right = options.mapRightBoundary;
    s.top = options.mapTopBoundary;
    s.bottom = options.mapBottomBoundary;
    s.setHDGDelegate = options.setHDGDelegate;
    s.shouldMoveNavStation = options.shouldMoveNavStation;
    s.isILS = options.isILS;
    s.phantomCount = options.isILS ? 3 : 4;
    s.mapUnitsPerNM = options.mapUnitsPerNM;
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
    // 5. the aircraft
    if (!s.isILS) {
        moveAirplaneToMapPoint(*l, randomMapPoint(*l), false);
    } else {
        const Point S = inMap(*l->map, *l->station);
        const double mirrorX = S.x - 225;
        Point a;
        // The first phantom is the aircraft's mirror image about x = S.x - 225, so an aircraft close to
        // that line would have a phantom over its middle; such a place is drawn again.
        for (int tries = 0;; ++tries) {
            a.x = S.x + random::randomInt(-500, 100);
            const double dy = random::randomInt(20, 80);
            a.y = random::coinFlip() ? S.y + dy : S.y - dy;
            if (2 * std::abs(a.x - mirrorX) > kPhantomSize / 2 || tries >= kAttemptBudget) break;
        }
        moveAirplaneToMapPoint(*l, a, false);
    }
    // 6.
    createPhantomAircraft();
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
    const std::vector<Point> stations = stationPoints(*l);

    // The ILS mirrors: about x = S.x - 225 and about the localizer's centre line y = S.y.
    Point S = inMap(*l->map, *l->station);
    const Point ilsPositions[3] = {
        {2 * S.x - 450 - A.x, A.y}, {2 * S.x - 450 - A.x, 2 * S.y - A.y}, {A.x, 2 * S.y - A.y}};
    const double ilsHeadings[3] = {heading - 180, heading, heading - 180};

    std::vector<Point> placed;
    for (int i = 1; i <= s.phantomCount; ++i) {
        PhantomEntry entry;
        // Phantom 1 has the reciprocal heading, phantom 2 the aircraft's own, the others a random one.
        // The heading is chosen before the place, so that the place can be checked against it.
        if (s.isILS)
            entry.heading = fix360(ilsHeadings[i - 1]);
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
            // Fixed mirror positions; overlaps do not move them.
            p = ilsPositions[i - 1];
        } else {
            p = randomMapPoint(*l);
            for (;;) {
                if (s.attempts < kAttemptBudget) ++s.attempts;
                bool bad = overlap(p, kPhantomSize, kPhantomSize, A, aw, ah);
                for (const Point& q : placed)
                    bad = bad || overlap(p, kPhantomSize, kPhantomSize, q, kPhantomSize, kPhantomSize);
                // One right answer: a phantom that would read the same as the aircraft is placed again.
                bad = bad || sameInstrumentPicture(p, entry.heading, A, heading, stations, s.mapUnitsPerNM);
                if (!bad || s.attempts >= kAttemptBudget) break;
                p = randomMapPoint(*l);
            }
        }
        placed.push_back(p);
        phantom->x = p.x;
        phantom->y = p.y;

        // 3. listed, on the map, answering taps
        l->map->insert(phantom);
        std::weak_ptr<engine::Image> weak = phantom;
        entry.image = phantom;
        entry.tapListener = phantom->addTapListener([weak](const engine::TapEvent&) {
            auto self = weak.lock();
            return phantomTapped(self.get());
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

bool phantomTapped(engine::DisplayObject* phantom) {
    auto l = live();
    if (!l || !phantom) return true;
    State& s = st();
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
    return true;
}

bool correctAircraftTapped() {
    auto l = live();
    State& s = st();
    if (!l || s.answered) return false;
    // 1.-3.
    showMark(*l->map, kRightMarkImage, "checkMark", inMap(*l->map, *l->airplane->topDownSprite));
    sounds::play("success");
    showMessage(pick(rightMessages()));
    // 4.-6.
    s.answered = true;
    removePhantomAircraft();
    showNewTestButton();
    detachCorrectListener();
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
