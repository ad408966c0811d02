// Renders every instrument face, and the two trainers' panels, to PNG files at 1x and 3x for a visual
// check (<build>/screenshots/instruments/). The test itself checks that each picture was drawn and is
// not blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "InstrumentFixture.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InfoLabelsPanel.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/VSIDisplay.h"
#include "engine/Png.h"

using namespace instrument_test;

namespace {

// Draws instrument faces and whole panels into PNG files and fails when a picture cannot be
// rendered, cannot be written or has too few colours. Each test hands shoot a lambda that fills a
// Cockpit; shoot runs it once per window size on a fresh Cockpit, lets a moment pass, renders,
// writes the file and counts colours. The Cockpit's aircraft and station feed the navigation
// displays, so place and glidePath are called before a display is built from them.
const std::filesystem::path kOut = std::filesystem::path(SKELMIR_BINARY_DIR) / "screenshots" / "instruments";

// A small cockpit on its own app of the given window size (which picks image variants and glyph sizes).
struct Cockpit {
    // Declared first, so it is built before the handles below and destroyed after them: they are
    // released while the app still exists.
    testing_support::TestApp app;
    std::shared_ptr<FakeStation> station = std::make_shared<FakeStation>();
    engine::GroupPtr map;
    engine::ImagePtr topDown, profile, antenna;

    explicit Cockpit(int pw, int ph) : app(options(pw, ph)) {
        auto backdrop = engine::newRect(&app.stage(), 0, 0, 750, 480);
        backdrop->anchorX = backdrop->anchorY = 0;
        backdrop->setFillColor(engine::Color::rgb(0.22, 0.23, 0.25));
        map = engine::newGroup(nullptr);  // off stage: only positions matter
        topDown = engine::newImage(map.get(), "images/airplane.png", 65, 65);
        profile = engine::newImage(map.get(), "images/airplane.png", 65, 65);
        antenna = engine::newImage(map.get(), "images/HSIGSDot.png", 10, 10);
    }
    static platform::HeadlessPlatform::Options options(int pw, int ph) {
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = pw;
        o.pixelHeight = ph;
        return o;
    }
    app::NavAircraft aircraft() { return navAircraft(topDown, profile); }
    // Aircraft on `radial` of the station, heading `hdg`.
    void place(double radial, double hdg) {
        // compassPoint adds half a degree, so radial 196 puts the aircraft at 196.5 and rounding
        // down still gives 196. The distance of 1000 does not change the bearing.
        engine::Point p = compassPoint(station->position, radial, 1000);
        topDown->x = p.x;
        topDown->y = p.y;
        topDown->rotation = hdg;
    }
    // The aircraft sees the glide-slope antenna `deg` below the horizontal.
    void glidePath(double deg) {
        antenna->x = 1000;
        antenna->y = 300;
        profile->x = antenna->x - 2000 * std::cos(engine::toRadians(deg));
        profile->y = antenna->y - 2000 * std::sin(engine::toRadians(deg));
    }
    std::shared_ptr<app::NavDisplay> navDisplay(const std::string& face, bool ils, double obs) {
        app::NavDisplay::Options o;
        if (ils) {
            // This changes the station the whole Cockpit shares, so a display added later reads
            // the same localizer course.
            station->localizerCourse = 90;
            o.isILS = true;
            o.GSStation = antenna;
        }
        auto d = app::NavDisplay::create(aircraft(), station, 1, "1", o);
        d->setType(face);
        d->setOBS(obs);
        d->update();
        return d;
    }
    // Returns the object it was given with its own type, so a caller can go on with setHDG or
    // setVS in the same expression.
    template <class T>
    std::shared_ptr<T> centred(std::shared_ptr<T> obj, double scale = 1) {
        obj->x = 375;
        obj->y = 240;
        obj->xScale = obj->yScale = scale;
        app.stage().insert(obj);
        return obj;
    }
};

// Renders the scene at 1x and 3x and checks that it is not one flat colour.
void shoot(const std::string& name, const std::function<void(Cockpit&)>& build) {
    std::filesystem::create_directories(kOut);
    const struct {
        const char* suffix;
        // Both sizes keep the 750 x 480 shape of the backdrop, 2250 and 1440 being three times as
        // much, so the scene fills the picture in either.
        int w, h;
    } sizes[] = {{"1x", 750, 480}, {"3x", 2250, 1440}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(name + " " + s.suffix);
        // The window size is fixed when the app is built, hence a new Cockpit for each size. The
        // build function therefore runs twice and must not carry objects over from one run to the
        // next.
        Cockpit c(s.w, s.h);
        build(c);
        c.app.wait(20);
        platform::Pixels px;
        // A failed ASSERT returns from shoot alone, which skips the remaining size; the calling
        // test goes on with its next face.
        ASSERT_TRUE(c.app.platform().render(c.app.runtime(), px));
        ASSERT_TRUE(engine::writePNG(kOut / (name + "@" + s.suffix + ".png"), px));
        std::set<uint32_t> colours;
        // Looks at every 97th pixel, 4 bytes each. As 97 divides neither 750 nor 2250, the samples
        // wander across the columns instead of running down one. At 1x that is about 3,700
        // samples, and the search stops early at 50 colours.
        for (size_t i = 0; i + 3 < px.rgba.size() && colours.size() < 50; i += 4 * 97)
            colours.insert(uint32_t(px.rgba[i]) << 16 | uint32_t(px.rgba[i + 1]) << 8 | px.rgba[i + 2]);
        // An empty scene would show the backdrop's single colour, so more than 8 means that an
        // instrument was drawn.
        EXPECT_GT(colours.size(), 8u);
    }
}

TEST(InstrumentScreenshots, NavigationDisplayFaces) {
    // Aircraft heading 030 on radial 196 of the station, course 020 selected: 4 deg off course, TO.
    for (const char* face : {"VOR", "HSI", "ADF", "RMI"}) {
        shoot(std::string("nav_") + face, [face](Cockpit& c) {
            c.place(196, 30);
            auto d = c.centred(c.navDisplay(face, false, 20));
            if (std::string(face) == "ADF") d->setADFHdg(30);
        });
    }
}

TEST(InstrumentScreenshots, ILSFacesWithGlideSlopeOffCentre) {
    for (const char* face : {"VOR", "HSI"}) {
        // West of the localizer, 2 deg south of its course, 2 deg above the glide path.
        shoot(std::string("ils_") + face, [face](Cockpit& c) {
            // The localizer course is 90, so an aircraft exactly on it to the west stands on
            // radial 270; radial 268 is 2 degrees south of that.
            c.place(268, 80);
            c.glidePath(5);
            c.centred(c.navDisplay(face, true, 90));
        });
    }
}

TEST(InstrumentScreenshots, HeadingAndVerticalSpeed) {
    shoot("hdg_030", [](Cockpit& c) { c.centred(app::HDGIndicator::create())->setHDG(30); });
    shoot("vsi_plus1000", [](Cockpit& c) { c.centred(app::VSIDisplay::create())->setVS(1000); });
    shoot("vsi_minus500", [](Cockpit& c) { c.centred(app::VSIDisplay::create())->setVS(-500); });
}

TEST(InstrumentScreenshots, LabelsAndStopwatch) {
    shoot("labels", [](Cockpit& c) {
        auto map = engine::newRect(&c.app.stage(), 0, 0, 750, 480);
        map->anchorX = map->anchorY = 0;
        map->setFillColor(engine::Color::rgb(0.78, 0.86, 0.74));  // a map-like ground
        auto labels = app::InfoLabelsPanel::create();
        labels->x = 20;
        labels->y = 420;
        c.app.stage().insert(labels);
        labels->setDME(1, 12.46);
        labels->setDME(2, 3);
        labels->setTAS(119.5);
        labels->setGS(104.2);
        labels->setWind(45, 15.9);
        labels->showFlightStats(true, false, true);
        app::InfoLabelsOptions o;
        o.showNav2 = false;
        o.nav1LabelTxt = "DME:";
        auto ils = app::InfoLabelsPanel::create(o);
        ils->x = 20;
        ils->y = 470;
        c.app.stage().insert(ils);
        ils->showFlightStats(true, false, false);
        auto watch = app::TimerWatch::create();
        watch->x = 375;
        watch->y = 40;
        c.app.stage().insert(watch);
        watch->xScale = watch->yScale = 2;
    });
}

TEST(InstrumentScreenshots, TrainerPanels) {
    shoot("panel_vornDB", [](Cockpit& c) {
        c.place(196, 30);
        auto panel = app::InstrumentPanel::create(240, true);
        // A panel's x is its left edge: instruments sit at 120 within a width of 240. So 510 puts
        // it flush with the right side of the 750 wide content.
        panel->x = 750 - 240;
        c.app.stage().insert(panel);
        auto hdg = app::HDGIndicator::create();
        hdg->setHDG(30);
        panel->insertInstrument(c.navDisplay("HSI", false, 20), 1);
        panel->insertInstrument(hdg, 2);
        auto nav2 = app::NavDisplay::create(c.aircraft(), c.station, 4, "2");
        panel->insertInstrument(nav2, 3);
    });
    shoot("panel_ils", [](Cockpit& c) {
        c.place(268, 80);
        c.glidePath(2.5);
        auto panel = app::InstrumentPanel::create(240, true);
        c.app.stage().insert(panel);
        auto hdg = app::HDGIndicator::create();
        hdg->setHDG(80);
        auto vsi = app::VSIDisplay::create();
        vsi->setVS(-700);
        panel->insertInstrument(c.navDisplay("HSI", true, 90), 1);
        panel->insertInstrument(hdg, 2);
        panel->insertInstrument(vsi, 3);
    });
}

}  // namespace
