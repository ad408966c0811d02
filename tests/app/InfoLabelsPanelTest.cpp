// Flight information labels: the printed forms of distances, speeds and wind, a layout that never
// moves, the fades of fly mode and the wind box tap.
#include <gtest/gtest.h>

#include <cmath>

#include "TestApp.h"
#include "UIComponents/InfoLabelsPanel.h"

using app::InfoLabelsPanel;

namespace {

// setWind takes this struct although the type exists only in this file, so the setter has to be
// generic over whatever carries a direction and a speed.
struct Wind {
    double direction, speed;
};

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(double r, double g, double b) {
    // Undoes the screen's gamma for one channel in the range 0 to 1: a straight line near black, a
    // power curve above it. A channel of 0.8 becomes about 0.604.
    auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
// The order of the two luminances does not matter. The 0.05 keeps the divisor above zero: white on
// black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// Touching edges count as inside, and the slack of 0.01 absorbs rounding in the content
// coordinates.
bool inside(const engine::Bounds& in, const engine::Bounds& out) {
    return in.xMin >= out.xMin - 0.01 && in.xMax <= out.xMax + 0.01 && in.yMin >= out.yMin - 0.01 &&
           in.yMax <= out.yMax + 0.01;
}

TEST(InfoLabelsPanelTest, FirstReadoutsAreTheDefaults) {
    testing_support::TestApp app;
    auto p = InfoLabelsPanel::create();
    EXPECT_EQ(p->TASValue->text(), "120 kt");
    EXPECT_EQ(p->GSValue->text(), "120 kt");
    // The sign after the direction is U+00BA in UTF-8, not the degree sign U+00B0, which looks
    // much the same but would fail the comparison. The slash also ends the hex escape, which would
    // otherwise swallow a following hex digit.
    EXPECT_EQ(p->windBox->text(), "360\xC2\xBA/0 kt");
    EXPECT_EQ(p->nav1Value->text(), "10.5 NM");
    EXPECT_EQ(p->nav2Value->text(), "15.5 NM");
    EXPECT_EQ(p->TASCaption->text(), "TAS: ");
    EXPECT_TRUE(p->nav2Caption->isVisible);
}

TEST(InfoLabelsPanelTest, ValuesPrintInTheirShortestForm) {
    testing_support::TestApp app;
    auto p = InfoLabelsPanel::create();
    struct Dme {
        int n;
        double miles;
        const char* text;
    } dmes[] = {
        {1, 12.46, "12.5 NM"}, {1, 3, "3 NM"}, {2, 0.04, "0 NM"}, {1, 9.96, "10 NM"}, {2, 12.25, "12.3 NM"},
    };
    // One decimal, dropped when it is zero: 9.96 prints as 10, 0.04 as 0. 12.25 is exact in
    // binary, so it is a true tie and must go up to 12.3; printf's usual rounding to even would
    // give 12.2.
    for (auto d : dmes) {
        p->setDME(d.n, d.miles);
        EXPECT_EQ((d.n == 1 ? p->nav1Value : p->nav2Value)->text(), d.text) << d.miles;
    }
    struct Speed {
        double knots;
        const char* text;
    } speeds[] = {
        {119.5, "120 kt"}, {-0.6, "-1 kt"}, {0, "0 kt"}, {-120, "-120 kt"}, {87.4, "87 kt"},
    };
    // Speeds round to the nearest knot, negative ones too: -0.6 becomes -1, where truncation would
    // give 0.
    for (auto s : speeds) {
        p->setTAS(s.knots);
        p->setGS(s.knots);
        EXPECT_EQ(p->TASValue->text(), s.text) << s.knots;
        EXPECT_EQ(p->GSValue->text(), s.text) << s.knots;
    }
    struct W {
        Wind w;
        const char* text;
    } winds[] = {
        {{45, 15.9}, "045\xC2\xBA/15 kt"},  {{0, 0}, "360\xC2\xBA/0 kt"},   {{7.9, 0}, "007\xC2\xBA/0 kt"},
        {{270, 200}, "270\xC2\xBA/200 kt"}, {{360, 5}, "360\xC2\xBA/5 kt"},
    };
    // Unlike the speeds, both parts of the wind are cut, not rounded: 7.9 degrees prints as 007
    // and 15.9 kt as 15. The direction is padded to three digits, and north reads 360 whether it
    // comes in as 0 or 360.
    for (auto w : winds) {
        p->setWind(w.w);
        EXPECT_EQ(p->windBox->text(), w.text);
    }
    // The pointer is typed because a bare nullptr would not tell a generic setter what it points
    // to. The last wind set was 360/5, so a speed of 0 afterwards proves that null resets the box
    // and does not leave the old text.
    const Wind* none = nullptr;
    p->setWind(none);
    EXPECT_EQ(p->windBox->text(), "360\xC2\xBA/0 kt");
}

TEST(InfoLabelsPanelTest, LayoutIsFixedFromSampleTextsAndKeepsTheHiddenNav2Room) {
    testing_support::TestApp app;
    auto two = InfoLabelsPanel::create();
    InfoLabelsPanel::Options o;
    o.showNav2 = false;
    o.nav1LabelTxt = "DME:";
    auto one = InfoLabelsPanel::create(o);

    // The option was given without a trailing space; the caption adds it.
    EXPECT_EQ(one->nav1Caption->text(), "DME: ");
    EXPECT_FALSE(one->nav2Caption->isVisible);
    EXPECT_FALSE(one->nav2Value->isVisible);
    EXPECT_DOUBLE_EQ(one->TASCaption->y, 0);  // one row
    EXPECT_GT(two->TASCaption->y, 0);         // second row
    EXPECT_DOUBLE_EQ(two->nav2Value->x, two->nav1Value->x);

    // Readouts follow one another left to right without overlapping the samples.
    for (auto* p : {two.get(), one.get()}) {
        // Checked for the one-distance panel too: the hidden second value still has a position and
        // a width, and the airspeed caption must stay to the right of them.
        EXPECT_GT(p->TASCaption->x, p->nav2Value->x + p->nav2Value->width());
        EXPECT_GT(p->GSCaption->x, p->TASValue->x + p->TASValue->width());
        EXPECT_GT(p->windCaption->x, p->GSValue->x + p->GSValue->width() - 1);
        // The box is placed by its centre, so half its width comes off to reach its left edge.
        EXPECT_GE(p->windBox->x - p->windBox->box->width() / 2,
                  p->windCaption->x + p->windCaption->width() - 0.01);
    }
    // A wide value does not move anything.
    double gsX = two->GSCaption->x, windX = two->windBox->x;
    // Both values print far wider than an ordinary readout. The positions were read before these
    // calls, so a layout that measured the current text would show up as a shift.
    two->setTAS(-12345);
    two->setDME(1, 1234.5);
    EXPECT_DOUBLE_EQ(two->GSCaption->x, gsX);
    EXPECT_DOUBLE_EQ(two->windBox->x, windX);
    // The hidden NAV2 value still takes its value.
    one->setDME(2, 7.25);
    EXPECT_EQ(one->nav2Value->text(), "7.3 NM");
}

TEST(InfoLabelsPanelTest, FlightStatsFadeAndTheWindBoxOpensThePanelOnlyWhenShown) {
    testing_support::TestApp app;
    int windTaps = 0;
    InfoLabelsPanel::Options o;
    o.onWindLabelTap = [&](const engine::TapEvent&) {
        ++windTaps;
        return true;
    };
    auto p = InfoLabelsPanel::create(o);
    p->x = 100;
    p->y = 400;
    app.stage().insert(p);
    // Taken after the panel is placed and inserted, since it is a point on screen. One point
    // serves for all the taps below because the layout stays put.
    engine::Point box = p->windBox->localToContent(0, 0);

    p->showFlightStats(true, false, false);  // fly mode without wind
    EXPECT_TRUE(p->TASValue->isVisible);
    EXPECT_TRUE(p->GSCaption->isVisible);
    EXPECT_FALSE(p->windBox->isVisible);
    EXPECT_FALSE(p->windCaption->isVisible);
    app.tap(box.x, box.y);
    EXPECT_EQ(windTaps, 0);

    p->showFlightStats(true, true, true);  // wind on: fades in over 300 ms
    app.wait(100);
    EXPECT_TRUE(p->windBox->isVisible);
    // A third of the way through, a linear fade would stand at 0.33 and fail here, while an
    // exponential one is near 0.9. The upper bound rules out a box that appears at once.
    EXPECT_GT(p->windBox->alpha, 0.5);  // exponential ease-out: most of the way early
    EXPECT_LT(p->windBox->alpha, 1);
    app.wait(250);
    EXPECT_DOUBLE_EQ(p->windBox->alpha, 1);
    app.tap(box.x, box.y);
    EXPECT_EQ(windTaps, 1);

    p->showFlightStats(false, true, true);  // fly mode off: everything but the distances fades out
    app.wait(50);
    // Fatal on purpose: if the box were already gone, the tap below would no longer test the
    // fading state.
    ASSERT_TRUE(p->windBox->isVisible);  // still fading out: a tap on it does nothing
    app.tap(box.x, box.y);
    EXPECT_EQ(windTaps, 1);
    app.wait(300);
    for (auto& t : {p->TASCaption, p->TASValue, p->GSCaption, p->GSValue, p->windCaption})
        EXPECT_FALSE(t->isVisible) << t->name;
    EXPECT_FALSE(p->windBox->isVisible);
    EXPECT_TRUE(p->nav1Value->isVisible);
    EXPECT_TRUE(p->nav2Value->isVisible);
    app.wait(500);
    app.tap(box.x, box.y);
    EXPECT_EQ(windTaps, 1);
}

TEST(InfoLabelsPanelTest, AirspeedTurnsRedWhileBeingChanged) {
    testing_support::TestApp app;
    auto p = InfoLabelsPanel::create();
    // Read before anything changes, so the end of the test can demand exactly this colour back.
    engine::Color green = p->TASValue->color();
    p->isBeingChanged("TAS", true);
    EXPECT_GT(p->TASValue->color().r, 0.6f);
    EXPECT_LT(p->TASValue->color().g, 0.2f);
    p->isBeingChanged("GS", false);  // other names are ignored
    EXPECT_GT(p->TASValue->color().r, 0.6f);
    p->isBeingChanged("TAS", false);
    EXPECT_EQ(p->TASValue->color(), green);
    EXPECT_EQ(p->GSValue->color(), green);
}

// Every readout stands on a plate that is shown whenever it is, and keeps 4.5:1 against that plate
// laid over any ground the labels fly over: the ILS trainer's earth and sky, the map, black, white.
TEST(InfoLabelsPanelTest, EveryReadoutKeepsItsContrastOnItsPlateOverAnyGround) {
    testing_support::TestApp app;
    InfoLabelsPanel::Options ils;
    ils.showNav2 = false;
    ils.nav1LabelTxt = "DME:";
    const struct Ground {
        const char* name;
        double r, g, b;
    } grounds[] = {
        {"earth", 0.8, 0.4, 0}, {"sky", 0.2, 0.42, 0.78}, {"black", 0, 0, 0},
        {"white", 1, 1, 1},     {"red", 0.9, 0, 0},
    };
    for (const auto& options : {InfoLabelsPanel::Options{}, ils}) {
        auto p = InfoLabelsPanel::create(options);
        app.stage().insert(p);
        p->showFlightStats(true, false, true);
        // What decides visibility and what is measured differ for the wind box, whose text is a
        // child label. The pointers are borrowed from the panel of this pass, and the colours are
        // copies taken when the table is built.
        const struct Readout {
            engine::DisplayObject* shown;
            engine::DisplayObject* text;
            engine::Color color;
            engine::RoundedRect* plate;
        } readouts[] = {
            {p->nav1Caption.get(), p->nav1Caption.get(), p->nav1Caption->color(), p->distancePlate.get()},
            {p->nav1Value.get(), p->nav1Value.get(), p->nav1Value->color(), p->distancePlate.get()},
            {p->nav2Value.get(), p->nav2Value.get(), p->nav2Value->color(), p->distancePlate.get()},
            {p->TASCaption.get(), p->TASCaption.get(), p->TASCaption->color(), p->statsPlate.get()},
            {p->TASValue.get(), p->TASValue.get(), p->TASValue->color(), p->statsPlate.get()},
            {p->TASValue.get(), p->TASValue.get(), engine::Color::rgb(0, 0, 0), p->statsPlate.get()},  // red
            {p->GSValue.get(), p->GSValue.get(), p->GSValue->color(), p->statsPlate.get()},
            {p->windCaption.get(), p->windCaption.get(), p->windCaption->color(), p->windPlate.get()},
            {p->windBox.get(), p->windBox->label.get(), p->windBox->label->color(), p->windPlate.get()},
        };
        // The table's colours are already copied, so the red must be fetched separately. It
        // replaces the black placeholder in the sixth row, index 5; a row inserted above that one
        // means changing the index below.
        p->isBeingChanged("TAS", true);
        const engine::Color changing = p->TASValue->color();
        p->isBeingChanged("TAS", false);
        for (size_t i = 0; i < std::size(readouts); ++i) {
            const Readout& r = readouts[i];
            if (!r.shown->isVisible) continue;  // the ILS trainer's hidden second distance
            const engine::Color c = i == 5 ? changing : r.color;
            // The contrast figure holds only if the plate lies behind the whole text, so
            // containment is checked first.
            EXPECT_TRUE(inside(r.text->contentBounds(), r.plate->contentBounds())) << r.text->name;
            const engine::Color plate = r.plate->fillColor();
            for (const auto& g : grounds) {
                // Blends the plate over the ground channel by channel, before the luminance is
                // taken. The order matters: a half-opaque black plate on white blends to 0.5, a
                // luminance of about 0.21, not 0.5.
                auto over = [&](double top, double bottom) { return plate.a * top + (1 - plate.a) * bottom; };
                double behind = luminance(over(plate.r, g.r), over(plate.g, g.g), over(plate.b, g.b));
                // On a fully black backing the text needs a luminance of at least 0.175, as 0.225
                // / 0.05 = 4.5.
                EXPECT_GE(contrast(luminance(c.r, c.g, c.b), behind), 4.5)
                    << r.text->name << " over " << g.name;
            }
        }
        // The plates come and go with what they carry.
        p->showFlightStats(true, false, false);
        EXPECT_TRUE(p->statsPlate->isVisible);
        EXPECT_FALSE(p->windPlate->isVisible);
        p->showFlightStats(false, false, false);
        EXPECT_FALSE(p->statsPlate->isVisible);
        // The distances stay readable outside fly mode, so their plate must outlast the other two.
        EXPECT_TRUE(p->distancePlate->isVisible);
    }
}

}  // namespace
