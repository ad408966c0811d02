// skelmir-helpslides SHOT_DIR OUT_DIR [DENSITY]
//
// Draws the seven help slides of the trainers: screenshots of the app's own screens (taken by
// make_slides.sh with skelmir-driver) with numbered callouts, pointers and short captions in the
// engine's own text, and the ILS instruments built live from the app's components. Writes
// OUT_DIR/SkelmirHelp1.jpg ... SkelmirHelp7.jpg at density 1, SkelmirHelp1@2x.jpg ... at 2, and so on.
//
// A slide is 750 x 432 units, drawn at DENSITY pixels per unit (1 to 4; 2 gives 1500 x 864). The
// screenshots must have been taken at the same density (a 750 x 480-unit screen of 750 * DENSITY
// pixels), so that nothing on a slide is enlarged from fewer pixels. The help view shows a slide at
// the screen's width and centres it 15 units below the screen's centre, so on a 1500 x 960 screen the
// help bar covers the slide below y = 381: nothing that matters is put there.
//
// The callouts find their targets by name in the driver's dumps (NAME.out beside NAME.png), so a
// control that moves on its screen moves its callout with it; a name that is missing stops the run.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UIComponents/HDGIndicator.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/NavStationLike.h"
#include "UIComponents/VSIDisplay.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "images/spriteSheets/airplaneProfile.h"
#include "platform/headless/HeadlessPlatform.h"

// Points add as vectors for callout offsets.
namespace engine {
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
}  // namespace engine

namespace fs = std::filesystem;
using engine::Color;
using engine::Point;
using nlohmann::json;

namespace {

constexpr double kSlideW = 750, kSlideH = 432;
constexpr double kSafeBottom = 380;  // the help bar covers the slide below ~381 on a 1500 x 960 screen
double gLowest = 0;                  // lowest edge of the captions and insets drawn on the slide so far
int gDensity = 2;                    // pixels per unit of the slide being drawn

const Color kInk = Color::rgb(0.11, 0.12, 0.14);
const Color kBody = Color::rgb(0.22, 0.24, 0.28);
const Color kAccent = Color::rgb(0.93, 0.42, 0.07);
const Color kBand = Color::rgb(0.10, 0.19, 0.36);

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "helpslides: " << why << "\n";
    std::exit(1);
}

// --- screenshots and the dumps that came with them ---

// A shot whose taps missed (a control moved) shows the wrong screen: stop rather than draw on it.
void expect(const std::string& shotName, bool ok, const std::string& what) {
    if (!ok) fail("shot " + shotName + ": expected " + what + "; did a tap miss its control?");
}

struct Shot {
    std::string png;
    std::vector<json> dumps;
};

fs::path gShotDir;
std::map<std::string, Shot> gShots;

const Shot& shot(const std::string& name) {
    auto it = gShots.find(name);
    if (it != gShots.end()) return it->second;
    Shot s;
    s.png = (gShotDir / (name + ".png")).string();
    if (!fs::exists(s.png)) fail("no screenshot " + s.png);
    std::ifstream in(gShotDir / (name + ".out"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') s.dumps.push_back(json::parse(line, nullptr, false));
    return gShots[name] = std::move(s);
}

const json* findIn(const json& j, const std::string& name) {
    if (!j.is_object()) return nullptr;
    if (j.value("name", "") == name) return &j;
    if (auto it = j.find("children"); it != j.end())
        for (const auto& c : *it)
            if (auto* f = findIn(c, name)) return f;
    return nullptr;
}

// The dumped object `name` (inside `within` when given) of a shot.
const json& object(const std::string& shotName, const std::string& name, const std::string& within = "") {
    for (const auto& d : shot(shotName).dumps) {
        const json* root = within.empty() ? &d : findIn(d, within);
        if (!root) continue;
        if (const json* f = findIn(*root, name)) return *f;
    }
    fail("no object " + name + (within.empty() ? "" : " in " + within) + " in the dumps of shot " + shotName);
}

// Reference point of an object in content units.
Point ref(const std::string& s, const std::string& name, const std::string& within = "") {
    const json& o = object(s, name, within);
    return {o.value("contentX", 0.0), o.value("contentY", 0.0)};
}
// Centre of an object whose origin is its top-left corner (the top bar's buttons).
Point boxCentre(const std::string& s, const std::string& name) {
    const json& o = object(s, name);
    return {o.value("contentX", 0.0) + o.value("width", 0.0) / 2,
            o.value("contentY", 0.0) + o.value("height", 0.0) / 2};
}
json state(const std::string& s, const std::string& name) {
    return object(s, name).value("state", json::object());
}

// --- drawing helpers, in slide units ---

struct Inset {
    double ox = 0, oy = 0, s = 1, cx0 = 0, cy0 = 0, w = 0, h = 0;
    Point at(Point c) const { return {ox + (c.x - cx0) * s, oy + (c.y - cy0) * s}; }
};

engine::TextPtr text(engine::Group* g, const std::string& t, double x, double y, double size, Color c,
                     const char* font = "system", double box = 0) {
    auto tx = engine::newText(g, t, x, y, font, size);
    tx->anchorX = tx->anchorY = 0;
    tx->setColor(c);
    if (box > 0) {
        tx->setBoxWidth(box);
        tx->setAlign(engine::TextAlign::Left);
    }
    return tx;
}

// The crop (x0, y0, w, h) of a 750 x 480 screenshot, scaled by s, its top-left corner at (x, y).
Inset placeShot(engine::Group* g, const std::string& name, double x0, double y0, double w, double h, double x,
                double y, double s) {
    auto frame = engine::newRect(g, x - 1, y - 1, w * s + 2, h * s + 2);
    frame->anchorX = frame->anchorY = 0;
    frame->setFillColor(Color::rgb(0.55, 0.57, 0.6));
    auto clip = engine::newContainer(g, w * s, h * s);
    clip->anchorX = clip->anchorY = 0;
    clip->x = x;
    clip->y = y;
    auto img = engine::newImage(clip.get(), shot(name).png, 750 * s, 480 * s);
    img->anchorX = img->anchorY = 0;
    img->x = -x0 * s;
    img->y = -y0 * s;
    gLowest = std::max(gLowest, y + h * s);
    return {x, y, s, x0, y0, w * s, h * s};
}

void title(engine::Group* g, int n, const std::string& t) {
    // Past the slide's left, top and right edges, so that no half-covered edge pixel shows paler.
    auto band = engine::newRect(g, -4, -4, kSlideW + 8, 38);
    band->anchorX = band->anchorY = 0;
    band->setFillColor(kBand);
    text(g, std::to_string(n), 14, 6, 20, kAccent, "systemBold");
    text(g, t, 40, 6, 20, Color::rgb(1, 1, 1), "systemBold");
}

void badge(engine::Group* g, Point p, const std::string& label) {
    auto c = engine::newCircle(g, p.x, p.y, label.size() > 1 ? 10 : 9);
    c->setFillColor(kAccent);
    c->setStrokeColor(Color::rgb(1, 1, 1));
    c->setStrokeWidth(1.5);
    auto t = engine::newText(g, label, p.x, p.y + 0.5, "systemBold", label.size() > 1 ? 11 : 12);
    t->setColor(Color::rgb(1, 1, 1));
}

void ring(engine::Group* g, Point p, double r) {
    auto c = engine::newCircle(g, p.x, p.y, r);
    c->setFillColor(Color::rgb(1, 1, 1, 0));
    c->setStrokeColor(kAccent);
    c->setStrokeWidth(2.5);
}

// A pointer from a to b, with its head at b.
void arrow(engine::Group* g, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len < 1) return;
    double ux = dx / len, uy = dy / len;
    Point neck{b.x - ux * 8, b.y - uy * 8};
    auto l = engine::newLine(g, {a, neck});
    l->setStrokeColor(kAccent);
    l->setStrokeWidth(2.5);
    auto head = engine::newPolygon(
        g, 0, 0, {b, {neck.x - uy * 5, neck.y + ux * 5}, {neck.x + uy * 5, neck.y - ux * 5}});
    head->setFillColor(kAccent);
}

// A numbered caption: bold heading and a wrapped body; gives the y below it.
double caption(engine::Group* g, double x, double y, double w, const std::string& n, const std::string& head,
               const std::string& body, double size = 11.5) {
    double tx = x;
    if (!n.empty()) {
        badge(g, {x + 9, y + 8}, n);
        tx = x + 24;
    }
    auto h = text(g, head, tx, y, size + 0.5, kInk, "systemBold", x + w - tx);
    double bottom = y + h->height();
    if (!body.empty()) {
        auto b = text(g, body, tx, bottom + 1, size, kBody, "system", x + w - tx);
        bottom += 1 + b->height();
    }
    gLowest = std::max(gLowest, bottom);
    return bottom + 7;
}

// A plain wrapped paragraph.
double para(engine::Group* g, double x, double y, double w, const std::string& t, double size = 11.5,
            Color c = kBody, const char* font = "system") {
    auto p = text(g, t, x, y, size, c, font, w);
    gLowest = std::max(gLowest, y + p->height());
    return y + p->height() + 6;
}

// --- the slides ---

// 1: the top bar and the tool row under it.
void slideTopBar(engine::Group* g) {
    title(g, 1, "The top bar");
    const std::string open = "topbar_open", closed = "topbar_closed";
    Inset bar = placeShot(g, open, 0, 0, 750, 116, 20, 44, 0.9466);  // 710 wide
    struct B {
        const char* name;
        const char* n;
    } buttons[] = {
        {"closeBtn", "1"},    {"helpBtn", "2"}, {"flyBtn", "3"},    {"testBtn", "4"},
        {"contrailBtn", "5"}, {"windBtn", "6"}, {"motionBtn", "7"},
    };
    for (const auto& b : buttons) {
        Point c = bar.at(boxCentre(open, b.name));
        const json& o = object(open, b.name);
        badge(g, {c.x + o.value("width", 0.0) * bar.s / 2 - 2, c.y - o.value("height", 0.0) * bar.s / 2 + 1},
              b.n);
    }
    badge(g, bar.at(ref(open, "AirplaneShowHideButton")) + Point{-28, 0}, "9");
    badge(g, bar.at(ref(open, "TimerWatch")) + Point{60, 0}, "10");

    // The closed bar: only the drop-down mark and the tool row show.
    Inset tools = placeShot(g, closed, 0, 0, 250, 66, 20, 174, 0.8);
    badge(g, tools.at(ref(closed, "dropDownMenuBtn")) + Point{0, 20}, "8");
    double ly = para(g, 20, 174 + tools.h + 8, 200,
                     "Closed, only the arrow (8) shows: tap it to open the bar. A tap on the map closes it.",
                     11, kInk);
    ly = caption(g, 20, ly + 2, 200, "9", "Eye",
                 "Hides or shows the aircraft; the instruments still follow it.", 11);
    caption(g, 20, ly, 200, "10", "Stopwatch", "Tap to start, to stop, and again to reset.", 11);

    const double colW = 162, top = 174;
    double x1 = 236, x2 = x1 + colW + 10, x3 = x2 + colW + 10;
    double y = caption(g, x1, top, colW, "1", "< Back", "Leave the trainer.", 11);
    y = caption(g, x1, y, colW, "2", "?", "Opens these help pages.", 11);
    caption(g, x1, y, colW, "3", "Fly! / Stop!",
            "Starts and stops the flight; the label says what the next tap does.", 11);
    y = caption(g, x2, top, colW, "4", "Test",
                "Find the aircraft that the instruments describe. A red stop mark shows while the test runs; "
                "tap again to end it.",
                11);
    caption(g, x2, y, colW, "5", "Contrail", "Draws the aircraft's track on the map. Off erases it.", 11);
    y = caption(g, x3, top, colW, "6", "Wind", "Lets the wind drift the aircraft.", 11);
    y = caption(g, x3, y, colW, "7", "Motion sensors",
                "Steer by tilting the device. The crossed-out icon means off.", 11);
    para(g, x3, y + 2, colW,
         "Buttons 5, 6 and 7 show the state their feature is in now; a tap switches it and a short message "
         "confirms.",
         11, kInk);
}

// 2: flying, with the trainer's own throttle and turn buttons as the shot left them: the bar open
// on "Stop!", a rate-one turn to the left set with the left arrow.
void slideFlying(engine::Group* g) {
    title(g, 2, "Flying");
    const std::string f = "flying";
    const json& scene = state(f, "LateralNavScene");
    expect(f, scene.value("isFlying", false), "the aircraft flies");
    expect(f, state(f, "flyBtn").value("label", "") == "Stop!", "the fly button reads Stop!");
    expect(f, scene.value("turnRate", 0.0) == -1, "a rate-one turn to the left is set");
    expect(f, object(f, "StdRateLabel", "left").value("text", "") == "x1", "the left arrow reads x1");
    Inset in = placeShot(g, f, 0, 0, 750, 480, 16, 44, 0.6);  // 450 x 288
    Point fly = in.at(boxCentre(f, "flyBtn"));
    const json& flyObj = object(f, "flyBtn");
    badge(g,
          {fly.x + flyObj.value("width", 0.0) * in.s / 2 + 4,
           fly.y - flyObj.value("height", 0.0) * in.s / 2 - 2},
          "1");
    badge(g, in.at(ref(f, "throttleHead")) + Point{40, -14}, "2");
    badge(g, in.at(ref(f, "right", "STDRateButtons")) + Point{22, 10}, "3");
    Point plane = in.at(ref(f, "topDownSprite"));
    ring(g, plane, 22);
    badge(g, plane + Point{-30, 8}, "5");
    Point labels = in.at(ref(f, "InfoLabelsPanel"));
    badge(g, labels + Point{-6, -12}, "4");
    const json& hdgObj = object(f, "HDGIndicator");
    Point hdg = in.at(ref(f, "HDGIndicator"));
    double r = hdgObj.value("width", 234.0) * hdgObj.value("xScale", 1.0) / 2 * in.s;
    badge(g, hdg + Point{-r * 0.8, -r * 0.7}, "6");

    const double x = 478, w = 262;
    double y = 42;
    y = caption(g, x, y, w, "1", "Fly! in the top bar",
                "starts the flight; the button then reads Stop! and ends it. The throttle and turn buttons "
                "show while flying.",
                11);
    y = caption(g, x, y, w, "2", "Throttle",
                "Drag the handle: -300 to 650 kt. Below the Rev marks the aircraft flies backwards.", 11);
    y = caption(g, x, y, w, "3", "Standard-rate turns",
                "Each tap on an arrow adds half a standard rate, up to x2.5. x1 turns 3\xC2\xBA a second: a "
                "full circle in 2 minutes. \xC3\x97 flies straight.",
                11);
    y = caption(g, x, y, w, "4", "TAS and GS", "Airspeed and ground speed, shown while flying.", 11);
    y = caption(g, x, y, w, "5", "Steering",
                "With motion sensors on, tilt the device (not while a turn is set). Tap the aircraft to "
                "point it at station 1, double-tap for station 2.",
                11);
    caption(g, x, y, w, "6", "Heading card", "Drag the card to turn the aircraft.", 11);
}

// Maps a point of a navigation display's own frame (unscaled, y down) into the slide.
struct DisplayFrame {
    Point centre;
    double scale;
    Point at(double lx, double ly) const { return {centre.x + lx * scale, centre.y + ly * scale}; }
};
DisplayFrame displayFrame(const Inset& in, const std::string& shotName, const std::string& display) {
    Point c = in.at(ref(shotName, display));
    Point knob = in.at(ref(shotName, "knob", display));
    return {c, (c.x - knob.x) / 85.0};  // the knob sits at (-85, 85)
}
Point polar(double deg, double r) {
    double a = engine::toRadians(deg);
    return {r * std::sin(a), -r * std::cos(a)};
}

// 3: VOR and HSI.
void slideVORHSI(engine::Group* g) {
    title(g, 3, "Reading the VOR and the HSI");
    const std::string v = "nav_vorhsi";
    // The panel (right 240 units of the screen): NAV1 on top, NAV2 below.
    Inset nav1 = placeShot(g, v, 510, 0, 240, 160, 16, 44, 1.0);
    Inset nav2 = placeShot(g, v, 510, 320, 240, 160, 16, 44 + nav1.h + 6, 1.0);
    DisplayFrame d1 = displayFrame(nav1, v, "NavDisplay1");
    DisplayFrame d2 = displayFrame(nav2, v, "NavDisplay2");
    const json& s1 = state(v, "NavDisplay1");
    const json& s2 = state(v, "NavDisplay2");
    badge(g, d1.at(-85 - 22, 85 + 24), "1");
    // The VOR needle hangs from 107 above the centre and swings by -deflection / 2 degrees.
    double turn = -s1.value("cdiDeflection", 0.0) / 2;
    Point lowEnd = polar(180 + turn, 165);
    badge(g, d1.at(lowEnd.x - 16, -107 + lowEnd.y - 4), "2");
    Point to = nav1.at(ref(v, s1.value("flag", "TO") == "FROM" ? "FROMFlag" : "TOFlag", "NavDisplay1"));
    ring(g, to, 11);
    badge(g, to + Point{24, -8}, "3");
    Point sw = nav1.at(ref(v, "faceSwitch", "NavDisplay1"));
    badge(g, sw + Point{-24, 0}, "4");
    // HSI: the course arrow's head on the card, and the deviation bar beside its axis.
    const json& hdg = state(v, "HDGIndicator");
    double rel = s2.value("OBS", 0.0) - hdg.value("HDG", 0.0);
    Point head = polar(rel, 70);
    badge(g, d2.at(head.x + 18, head.y - 4), "5");
    double defl = s2.value("cdiDeflection", 0.0);
    Point side = polar(rel + 90, defl);
    Point along = polar(rel + 180, 42);
    badge(g, d2.at(side.x + along.x - 14, side.y + along.y), "6");

    const std::string course = app::format3DigitDegrees(s1.value("OBS", 0.0));
    const double x = 272, w = 466;
    double y = 42;
    y = caption(g, x, y, w, "1", "OBS knob: choose a course",
                "Turn the knob, or drag the card, to select a course (" + course +
                    "\xC2\xBA here). A tap on the knob selects the course straight to the station.");
    y = caption(
        g, x, y, w, "2", "Needle: where the course is",
        "The needle shows which way the selected course lies: here to the left, so turn left to join it. "
        "Each dot is 2\xC2\xBA; full scale is 10\xC2\xBA or more. Centred, you are on the course.");
    y = caption(
        g, x, y, w, "3", "TO / FROM",
        "The arrow points ahead along the course (TO) when it leads to the station and back (FROM) when "
        "it leads away. Within 5\xC2\xBA of the radials square to the course the red NAV flag shows "
        "instead.");
    y = caption(g, x, y, w, "4", "Change the face",
                "Tap this icon, or double-tap the instrument: VOR, HSI, ADF, RMI.");
    y = caption(g, x, y, w, "5", "HSI: the course arrow",
                "The card turns with the heading, so the nose is always at the top. The yellow arrow points "
                "at the selected course on the card (" +
                    app::format3DigitDegrees(s2.value("OBS", 0.0)) + "\xC2\xBA).");
    caption(g, x, y, w, "6", "HSI: the deviation bar",
            "The arrow's middle moves sideways like the VOR needle. Read it as a map with you at the centre: "
            "the course lies to the left, so turn towards the bar.");
}

// 4: ADF and RMI.
void slideADFRMI(engine::Group* g) {
    title(g, 4, "Reading the ADF and the RMI");
    const std::string a = "nav_adfrmi";
    Inset nav1 = placeShot(g, a, 510, 0, 240, 160, 16, 44, 1.0);
    Inset nav2 = placeShot(g, a, 510, 320, 240, 160, 16, 44 + nav1.h + 6, 1.0);
    const json& s1 = state(a, "NavDisplay1");
    const json& s2 = state(a, "NavDisplay2");
    const json& hdg = state(a, "HDGIndicator");
    double heading = std::round(hdg.value("HDG", 0.0));
    int brg1 = int(app::fix360(s1.value("brgTo", 0.0)));
    int brg2 = int(app::fix360(s2.value("brgTo", 0.0)));
    int rel1 = int(app::fix360(brg1 - heading));
    Point c1 = nav1.at(ref(a, "NavDisplay1"));
    badge(g, c1 + Point{60, -60}, "1");
    Point knob = nav1.at(ref(a, "knob", "NavDisplay1"));
    badge(g, knob + Point{-20, 18}, "2");
    Point c2 = nav2.at(ref(a, "NavDisplay2"));
    badge(g, c2 + Point{62, -58}, "3");
    badge(g, c2 + Point{-62, 58}, "4");

    auto deg = [](int d) { return app::format3DigitDegrees(d) + "\xC2\xBA"; };
    const double x = 272, w = 466;
    double y = 44;
    std::string relText = rel1 == 0     ? "straight ahead"
                          : rel1 <= 180 ? std::to_string(rel1) + "\xC2\xBA right of the nose"
                                        : std::to_string(360 - rel1) + "\xC2\xBA left of the nose";
    y = caption(g, x, y, w, "1", "ADF: the needle points at the station",
                "With the card at 000 the needle reads the bearing relative to the nose (" +
                    app::format3DigitDegrees(rel1) + "\xC2\xBA): the station is " + relText +
                    ". Turn until the needle is on the nose and you fly straight to it.");
    y = caption(g, x, y, w, "2", "HDG knob: set the card",
                "The ADF's card does not move by itself. Turn the knob to set your heading under the top "
                "mark; then the needle reads the bearing to the station (" +
                    deg(brg1) + ").");
    y = caption(g, x, y, w, "3", "RMI: the card follows the heading",
                "The head of the needle gives the bearing to the station (" + deg(brg2) +
                    " here), read straight off the card.");
    y = caption(g, x, y, w, "4", "Tail: the bearing from the station",
                "The tail of the needle shows the bearing from the station, " +
                    deg(int(app::fix360(brg2 + 180))) + ": the line you are on.");
    para(g, x, y + 2, w,
         "A display on the ADF or RMI face makes its station an NDB (a round, dotted symbol on the map); on "
         "the VOR or HSI face, a VOR on its compass rose.",
         11.5, kInk);
}

// 5: the stations and their sector lines.
void slideStations(engine::Group* g) {
    title(g, 5, "Stations, sector lines and the map");
    const std::string v = "stations";
    Inset map = placeShot(g, v, 0, 0, 510, 480, 16, 44, 0.6875);  // 350.6 x 330
    Point st1 = map.at(ref(v, "Nav1"));
    Point st2 = map.at(ref(v, "Nav2"));
    Point plane = map.at(ref(v, "topDownSprite"));
    badge(g, st1 + Point{-34, 14}, "1");
    ring(g, plane, 20);
    badge(g, plane + Point{-26, 12}, "2");
    const json& s1 = state(v, "NavDisplay1");
    double obs = s1.value("OBS", 0.0);
    auto along = [&](Point c, double brg, double d) {
        Point q = polar(brg, d);
        return Point{c.x + q.x, c.y + q.y};
    };
    // Beside the course line south of the station, on the abeam line east of it, at the pointer.
    badge(g, along(st1, obs + 180, 260 * map.s) + Point{14, 0}, "3");
    badge(g, along(st1, obs + 90, 150 * map.s) + Point{0, -14}, "4");
    badge(g, along(st1, obs, 76 * map.s) + Point{16, -2}, "5");
    badge(g, st2 + Point{30, -10}, "6");
    Point dme = map.at(ref(v, "InfoLabelsPanel"));
    badge(g, dme + Point{-6, -12}, "7");

    const std::string course = app::format3DigitDegrees(obs) + "\xC2\xBA";
    const double x = 380, w = 358;
    double y = 42;
    y = caption(g, x, y, w, "1", "A VOR",
                "Drag a station to move it; tap a VOR to show or hide its sector lines.", 11);
    y = caption(g, x, y, w, "2", "The aircraft", "Drag it anywhere; the instruments follow at once.", 11);
    y = caption(g, x, y, w, "3", "Course line",
                "The blue line runs through the station along the course selected on NAV1 (" + course + ").",
                11);
    y = caption(g, x, y, w, "4", "Abeam line and NAV wedges",
                "The red line crosses the course at 90\xC2\xBA. The thin wedges 5\xC2\xBA either side of it "
                "are where the flag shows NAV.",
                11);
    y = caption(g, x, y, w, "5", "TO or FROM",
                "The blue triangle marks the radial " + course +
                    ". On its side of the red line the flag reads FROM; on the other side, where the "
                    "aircraft is, TO.",
                11);
    y = caption(
        g, x, y, w, "6", "An NDB",
        "Station 2 is an NDB because NAV2 shows its RMI face; on the VOR or HSI face it would be a VOR.", 11);
    y = caption(g, x, y, w, "7", "DME", "Distance from the aircraft to each station, in nautical miles.", 11);
    para(g, x, y, w, "Drag the map to look around; pinch or scroll to zoom.", 11, kInk);
}

// 6: wind and the test. Above: the map while flying north with wind (the bar closed again) and the
// wind panel that its label opens. Below: a running test just after a wrong pick.
void slideWindAndTest(engine::Group* g) {
    title(g, 6, "Wind and the test");
    const std::string wname = "wind", pname = "windpanel", t = "test";
    const json& scene = state(wname, "LateralNavScene");
    expect(wname, scene.value("applyWind", false), "the wind is on");
    expect(wname, scene.value("isFlying", false), "the aircraft flies");
    expect(pname, state(pname, "LateralNavScene").value("windPanelOpen", false), "the wind panel is open");
    const json& test = state(t, "LateralNavScene");
    expect(t, test.value("isTestMode", false), "a test runs");
    expect(t, !state(t, "flyBtn").value("isEnabled", true), "the fly button is dimmed");
    bool crossed = false;
    for (const auto& p : test.value("test", json::object()).value("phantoms", json::array()))
        crossed = crossed || (p.value("name", "") == "phantom2" && p.value("tapped", false));
    expect(t, crossed, "phantom2 was picked");

    const double s = 0.33, top = 44;
    Inset map = placeShot(g, wname, 0, 0, 510, 480, 16, top, s);  // 168 x 158
    Point plane = map.at(ref(wname, "topDownSprite"));
    badge(g, plane + Point{-18, -4}, "1");
    // Which way the air moves: from the wind direction towards its reciprocal.
    double from = scene.value("wind", json::object()).value("direction", 0.0);
    double knots = scene.value("wind", json::object()).value("speed", 0.0);
    Point a0 = map.at({150, 190}), d = polar(from + 180, 34);
    arrow(g, a0, a0 + d);
    text(g, "wind", a0.x - 14, a0.y - 16, 10, kInk, "systemBold");
    const json& wt = object(wname, "windText");
    Point wl = map.at(ref(wname, "windText"));
    badge(g, wl + Point{0, -wt.value("height", 18.0) * s / 2 - 11}, "2");
    // The panel itself, cropped from the screen behind it.
    const json& bg = object(pname, "windPanelBG");
    double bw = bg.value("width", 0.0), bh = bg.value("height", 0.0);
    Inset panel = placeShot(g, pname, bg.value("contentX", 0.0) - bw / 2, bg.value("contentY", 0.0) - bh / 2,
                            bw, bh, 16 + map.w + 8, top, s);
    badge(g, {panel.ox + panel.w - 4, panel.oy + 4}, "3");

    const double x1 = panel.ox + panel.w + 12, w1 = kSlideW - 10 - x1;
    double y = top - 2;
    y = caption(g, x1, y, w1, "1", "Drift",
                "Heading north with the wind from " + app::format3DigitDegrees(from) + "\xC2\xBA at " +
                    app::formatNumber(knots) +
                    " kt, the aircraft drifts right of its nose: see the contrail. Turn a little into the "
                    "wind to hold a track. Its headwind part lowers GS (" +
                    app::formatNumber(scene.value("groundSpeed", 0.0)) + " kt here).",
                10.5);
    y = caption(
        g, x1, y, w1, "2", "Wind label",
        "The wind button in the top bar switches the wind on; while flying, tap this label to set it.", 10.5);
    caption(g, x1, y, w1, "3", "Wind panel",
            "Turn the dial to where the wind blows from, slide its speed (up to 200 kt); hold + or - to step "
            "quickly. GS follows at once.",
            10.5);

    // The test.
    const double top2 = top + map.h + 8;
    Inset ts = placeShot(g, t, 0, 0, 750, 480, 16, top2, s);  // 248 x 158
    const json& tb = object(t, "testBtn");
    Point tc = ts.at(boxCentre(t, "testBtn"));
    badge(g, {tc.x + tb.value("width", 0.0) * s / 2 + 8, tc.y}, "4");
    Point cross = ts.at(ref(t, "XMark"));
    badge(g, cross + Point{-16, 8}, "5");
    Point nav = ts.at({630, 240});
    badge(g, nav + Point{-44, -8}, "6");

    const json& hdg = state(t, "HDGIndicator");
    const json& labels = state(t, "InfoLabelsPanel");
    const std::string hdgText = app::format3DigitDegrees(std::round(hdg.value("HDG", 0.0))) + "\xC2\xBA";
    const std::string brg2 =
        app::format3DigitDegrees(std::round(app::fix360(state(t, "NavDisplay2").value("brgTo", 0.0)))) +
        "\xC2\xBA";
    const double x2 = ts.ox + ts.w + 12, w2 = kSlideW - 10 - x2;
    y = top2 - 2;
    y = caption(
        g, x2, y, w2, "4", "Test",
        "Tap Test in the top bar: station 1 moves to the middle of the map and the aircraft hides among "
        "look-alikes. Fly! is dimmed meanwhile; Test again (with its red stop mark) ends the test.",
        10.5);
    y = caption(
        g, x2, y, w2, "5", "Tap the aircraft the instruments describe",
        "A wrong pick is crossed out; the right one is ticked, the others fall away and New Test asks again.",
        10.5);
    caption(g, x2, y, w2, "6", "Read the panel",
            "Only one aircraft fits the heading (" + hdgText + "), the bearings (station 2 at " + brg2 +
                " on the RMI) and the DME (" + labels.value("DME1", "") + ", " + labels.value("DME2", "") +
                ").",
            10.5);
}

// 7: the ILS trainer, from its own screen on final.
void slideILS(engine::Group* g) {
    title(g, 7, "The ILS trainer");
    const std::string f = "ils";
    Inset in = placeShot(g, f, 0, 0, 750, 480, 16, 44, 0.625);  // 468.75 x 300
    // The deviation bar and the glide-slope scale of the ILS display, the indicator's dial.
    const json& navObj = object(f, "NavDisplay1");
    Point nav = in.at(ref(f, "NavDisplay1"));
    double navR = navObj.value("width", 270.0) * navObj.value("xScale", 1.0) / 2 * in.s;
    Point bar = in.at(ref(f, "HSINeedle"));
    Point b1{nav.x - navR - 4, bar.y + 16};
    badge(g, b1, "1");
    arrow(g, b1 + Point{9, -2}, bar + Point{-3, 4});
    Point scale = in.at(ref(f, "GSPointer"));
    Point b2{nav.x + navR + 6, scale.y - 30};
    badge(g, b2, "2");
    arrow(g, b2 + Point{-2, 9}, scale + Point{1, -5});
    const json& vsiObj = object(f, "VSIDisplay");
    Point vsi = in.at(ref(f, "VSIDisplay"));
    double r = vsiObj.value("width", 245.0) * vsiObj.value("xScale", 1.0) / 2 * in.s;
    badge(g, vsi + Point{-r * 0.8, -r * 0.7}, "3");
    Point top = in.at(ref(f, "topDownSprite")), side = in.at(ref(f, "profileSprite"));
    ring(g, top, 20);
    ring(g, side, 20);
    badge(g, top + Point{-22, -18}, "4");
    badge(g, side + Point{-22, -18}, "4");
    badge(g, in.at(ref(f, "InfoLabelsPanel")) + Point{-6, -12}, "5");

    const double x = 496, w = 244;
    double y = 42;
    y = caption(g, x, y, w, "1", "Localizer",
                "The bar shows where the runway's centreline (course 090) lies: here to the left, so steer "
                "left. Centred: on the centreline.",
                11);
    y = caption(g, x, y, w, "2", "Glide slope",
                "The pointer shows where the 3\xC2\xBA glide path lies: below you here, so descend faster. "
                "Centred: on the path.",
                11);
    y = caption(g, x, y, w, "3", "Vertical speed",
                "Drag the needle to set the climb or descent in ft/min. At 120 kt about -640 holds the "
                "3\xC2\xBA path.",
                11);
    y = caption(g, x, y, w, "4", "Two views",
                "Above: the approach seen from the sky. Below: from the side, with the glide path drawn "
                "faintly. Drag either view sideways to look along the world; drag the aircraft to move it.",
                11);
    caption(g, x, y, w, "5", "DME",
            "The distance to the localizer antenna. Fly!, the throttle, the turn buttons, wind and the test "
            "work as in the VOR trainer.",
            11);
}

// JPEG quality by density. (HELPSLIDES_QUALITY overrides it, for measuring sizes.)
int jpegQuality(int density) {
    if (const char* q = std::getenv("HELPSLIDES_QUALITY")) return std::clamp(std::atoi(q), 1, 100);
    // Higher densities draw each flaw smaller on the screen: a lower quality costs nothing that shows,
    // and keeps the @3x set near the size of the @2x one at full quality.
    return density <= 1 ? 92 : density == 2 ? 90 : 80;
}

// The file of slide n at a density: "SkelmirHelp3.jpg" at 1, "SkelmirHelp3@2x.jpg" at 2.
std::string slideFile(int n, int density) {
    return "SkelmirHelp" + std::to_string(n) + (density > 1 ? "@" + std::to_string(density) + "x" : "") +
           ".jpg";
}

bool writeSlide(platform::HeadlessPlatform& p, engine::Runtime& rt, const fs::path& file) {
    platform::Pixels px;
    if (!p.render(rt, px)) return false;
    const int w = px.width, h = int(kSlideH) * gDensity;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                rgb[(size_t(y) * w + x) * 3 + k] = px.rgba[(size_t(y) * w + x) * 4 + k];
    return stbi_write_jpg(file.string().c_str(), w, h, 3, rgb.data(), jpegQuality(gDensity)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: skelmir-helpslides SHOT_DIR OUT_DIR [DENSITY]\n";
        return 2;
    }
    if (argc == 4) {
        const std::string d = argv[3];
        if (d.size() != 1 || d[0] < '1' || d[0] > '4') {
            std::cerr << "skelmir-helpslides: DENSITY is 1, 2, 3 or 4 pixels per unit, not " << d << "\n";
            return 2;
        }
        gDensity = d[0] - '0';
    }
    // Absolute, since the image loader reads relative paths from the asset tree.
    gShotDir = fs::absolute(argv[1]);
    fs::path out = fs::absolute(argv[2]);
    fs::create_directories(out);

    platform::HeadlessPlatform::Options po;
    po.pixelWidth = int(kSlideW) * gDensity;
    po.pixelHeight = 480 * gDensity;
    platform::HeadlessPlatform platform(po);
    engine::Runtime rt(&platform, engine::Display::letterbox(po.pixelWidth, po.pixelHeight));
    platform.setRuntime(&rt);
    engine::setPrintSink([](const std::string& t) { std::cerr << "app: " << t << "\n"; });

    std::vector<std::shared_ptr<void>> keep;
    const std::vector<std::function<void(engine::Group*)>> slides = {
        slideTopBar, slideFlying, slideVORHSI, slideADFRMI, slideStations, slideWindAndTest, slideILS,
    };
    for (size_t i = 0; i < slides.size(); ++i) {
        auto g = engine::newGroup(&rt.stage());
        // A little larger than the slide, so that its anti-aliased edge stays outside the picture.
        auto paper = engine::newRect(g.get(), -4, -4, kSlideW + 8, 488);
        paper->anchorX = paper->anchorY = 0;
        paper->setFillColor(Color::rgb(1, 1, 1));
        gLowest = 0;
        slides[i](g.get());
        if (gLowest > kSafeBottom)
            fail("slide " + std::to_string(i + 1) + " reaches down to " + std::to_string(gLowest) +
                 ", into the band that the help bar covers (below " + std::to_string(kSafeBottom) + ")");
        rt.advance(50);
        fs::path file = out / slideFile(int(i) + 1, gDensity);
        if (!writeSlide(platform, rt, file)) fail("cannot write " + file.string());
        std::cout << "wrote " << file.string() << "\n";
        g->removeSelf();
        rt.advance(20);
        keep.clear();
    }
    return 0;
}
