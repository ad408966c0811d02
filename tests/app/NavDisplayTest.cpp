// Navigation display: bearing, course deviation seen from the cockpit, flags, glide slope, faces and
// the knob and card drags.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "UIComponents/NavDisplay.h"
#include "globals.h"

using namespace instrument_test;
using app::fix360;
using app::NavDisplay;

namespace {

class NavDisplayTest : public InstrumentTest {
   protected:
    engine::Point centre(const NavDisplay& d) { return d.localToContent(0, 0); }
    engine::Point knobCentre(const NavDisplay& d) { return d.knob->localToContent(0, 0); }
};

const char* shownFlag(const NavDisplay& d) {
    int n = d.TOFlag->isVisible + d.FROMFlag->isVisible + d.NAVFlag->isVisible;
    if (n != 1) return "none or several";
    return d.TOFlag->isVisible ? "TO" : d.FROMFlag->isVisible ? "FROM" : "NAV";
}

TEST_F(NavDisplayTest, BearingToTheStationFollowsTheAircraftsPlaceAroundIt) {
    auto d = makeDisplay();
    struct Case {
        double radial;
        double brgTo;
        double brgFrom;
    } cases[] = {
        {180, 360, 180},  // due south of the station: fly north to it
        {0, 180, 0},      // due north
        {90, 270, 90},    // due east
        {270, 450, 270},  // due west: kept above 360
        {45, 225, 45},
    };
    for (auto c : cases) {
        putOnRadial(c.radial);
        d->update();
        EXPECT_EQ(d->brgTo, c.brgTo) << "radial " << c.radial;
        EXPECT_EQ(d->getBRGTo(), c.brgTo);
        EXPECT_EQ(d->brgFrom, c.brgFrom) << "radial " << c.radial;
    }
    putOnRadial(270, 500);
    d->update();
    EXPECT_NEAR(d->distanceInPixels(), 500, 1e-9);
}

// Sign convention: a positive deviation means the selected course lies to the right of an aircraft
// flying along the course, whether inbound (TO) or outbound (FROM).
TEST_F(NavDisplayTest, DeviationAndFlagAsSeenFromTheCockpit) {
    auto d = makeDisplay(1);  // VOR face
    struct Case {
        double obs, radial;
        double deviation, deflection;
        const char* flag;
        const char* why;
    } cases[] = {
        {0, 180, 0, 0, "TO", "on course 360 inbound, due south"},
        {0, 170, -10, -50, "TO", "inbound north, course line 10 deg to the left: full scale left"},
        {90, 260, -10, -50, "TO", "inbound east, south of the course line: course to the left"},
        {90, 90, 0, 0, "FROM", "outbound on the 090 radial"},
        {90, 0, 90, 50, "NAV", "abeam north of the station: course line to the right, no TO/FROM"},
        {90, 88, 2, 10, "FROM", "outbound, 2 deg north of the radial: course 2 deg right"},
        {90, 272, 2, 10, "TO", "inbound, 2 deg north of the line: course 2 deg right"},
        {90, 5, 85, 50, "NAV", "5 deg from abeam: inside the ambiguity band"},
        {90, 6, 84, 50, "FROM", "6 deg from abeam: leaves the band"},
        {90, 175, -85, -50, "NAV", "the other band edge"},
        {90, 174, -84, -50, "FROM", "just outside it"},
        {90, 185, -85, -50, "NAV", "band on the TO side of abeam south"},
        {90, 186, -84, -50, "TO", "TO once clear of it"},
        {270, 90, 0, 0, "TO", "inbound west from the east"},
        {350, 175, 5, 25, "TO", "inbound 350 from 5 deg east of the inbound line"},
    };
    for (const auto& c : cases) {
        putOnRadial(c.radial);
        d->setOBS(c.obs);
        d->update();
        SCOPED_TRACE(c.why);
        EXPECT_DOUBLE_EQ(d->courseDeviation, c.deviation);
        EXPECT_DOUBLE_EQ(d->cdiDeflection, c.deflection);
        EXPECT_STREQ(shownFlag(*d), c.flag);
        // The VOR needle's free end swings toward the course: right for a positive deflection.
        EXPECT_DOUBLE_EQ(d->VORNeedle->rotation, -c.deflection / 2);
        engine::Point tip = d->VORNeedle->localToContent(0, 170);
        if (c.deflection > 0) {
            EXPECT_GT(tip.x, centre(*d).x);
        }
        if (c.deflection < 0) {
            EXPECT_LT(tip.x, centre(*d).x);
        }
        EXPECT_DOUBLE_EQ(d->HSINeedle->x, c.deflection);
    }
}

TEST_F(NavDisplayTest, SetOBSTurnsCourseCardKnobAndStationAndRecomputesWithoutMoving) {
    auto d = makeDisplay(1);
    putOnRadial(90);
    d->update();
    EXPECT_TRUE(d->setOBS(90));
    EXPECT_EQ(d->OBS, 90);
    EXPECT_EQ(d->courseGroup->rotation, 90);
    EXPECT_EQ(d->cardGroup->rotation, -90);                    // VOR: the course stands under the top index
    EXPECT_EQ(norm360(d->courseGroup->contentRotation()), 0);  // and the course group is upright
    EXPECT_EQ(d->knobLabel->rotation, 90);
    EXPECT_EQ(station->obsCalls.back(), 90);
    EXPECT_STREQ(shownFlag(*d), "FROM");
    // The bearing is not recomputed by setOBS: a move shows only after update.
    putOnRadial(270);
    d->setOBS(90);
    EXPECT_STREQ(shownFlag(*d), "FROM");
    d->update();
    EXPECT_STREQ(shownFlag(*d), "TO");
}

TEST_F(NavDisplayTest, EachFaceShowsItsOwnElementsAndSetsTheStationType) {
    auto d = makeDisplay(1);
    struct Case {
        const char* face;
        const char* stationType;
        bool course, hsi, frame, vorNeedle, bearing, knob;
        const char* knobText;
        bool follows;
    } cases[] = {
        {"VOR", "VOR", true, false, false, true, false, true, "OBS", false},
        {"HSI", "VOR", true, true, true, false, false, true, "OBS", true},
        {"ADF", "NDB", false, false, false, false, true, true, "HDG", false},
        {"RMI", "NDB", false, false, false, false, true, false, "OBS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        ASSERT_TRUE(d->setType(c.face));
        EXPECT_EQ(d->getType(), c.face);
        EXPECT_EQ(station->type, c.stationType);
        EXPECT_EQ(d->title->text(), std::string(c.face) + "1");
        EXPECT_EQ(d->courseGroup->isVisible, c.course);
        EXPECT_EQ(d->HSIOBS->isVisible && d->HSINeedle->isVisible, c.hsi);
        EXPECT_EQ(d->HSIFrame->isVisible, c.frame);
        EXPECT_FALSE(d->GSScale->isVisible);  // never outside ILS
        EXPECT_FALSE(d->GSNeedle->isVisible);
        EXPECT_FALSE(d->verticalDots->isVisible);
        EXPECT_FALSE(d->GSFlag->isVisible);
        EXPECT_EQ(d->VORNeedle->isVisible, c.vorNeedle);
        EXPECT_EQ(d->bearingNeedle->isVisible, c.bearing);
        EXPECT_EQ(d->knob->isVisible, c.knob);
        if (c.knob) {
            EXPECT_EQ(d->knobLabel->text(), c.knobText);
        }
        EXPECT_EQ(d->cardFollowsHeading, c.follows);
    }
    EXPECT_FALSE(d->setType("ILS"));
    EXPECT_EQ(d->getType(), "RMI");
    EXPECT_EQ(d->getNavaidTypeNumFromStr("ADF"), 3);
    EXPECT_FALSE(d->getNavaidTypeNumFromStr("DME").has_value());
}

TEST_F(NavDisplayTest, BearingNeedlesShowTheRelativeBearingOnScreen) {
    // Station due north, aircraft heading east: the station is off the left wing (relative 270).
    putOnRadial(180);
    topDown->rotation = 90;
    auto d = makeDisplay(3);  // ADF
    d->setADFHdg(90);         // the pilot set the card to the heading: the needle head reads 360
    EXPECT_EQ(d->brgTo, 360);
    EXPECT_EQ(norm360(d->bearingNeedle->contentRotation()), 270);
    EXPECT_EQ(norm360(d->cardGroup->rotation), 270);  // card turned to -ADFHdg
    // On the ADF the needle does not turn with the card.
    d->setADFHdg(0);
    EXPECT_EQ(norm360(d->bearingNeedle->contentRotation()), 270);

    d->setType("RMI");  // the card follows the heading and the needle points at the bearing on it
    EXPECT_EQ(norm360(d->cardGroup->rotation), 270);
    EXPECT_EQ(d->bearingNeedle->parent(), d->cardGroup.get());
    EXPECT_EQ(norm360(d->bearingNeedle->rotation), 0);
    EXPECT_EQ(norm360(d->bearingNeedle->contentRotation()), 270);

    d->setType("HSI");
    topDown->rotation = 45;
    d->update();
    EXPECT_EQ(norm360(d->cardGroup->contentRotation()), 315);  // heading 045 under the top index
    d->setType("VOR");
    d->update();
    EXPECT_EQ(norm360(d->cardGroup->rotation), norm360(-d->OBS));  // the VOR card stays on the course
}

TEST_F(NavDisplayTest, KnobTapCentresTheCourseToTheStation) {
    putOnRadial(200);  // south-southwest of the station: course 020 to it
    auto d = makeDisplay(2);
    d->setOBS(300);
    app.tap(knobCentre(*d).x, knobCentre(*d).y);
    EXPECT_EQ(d->OBS, 20);
    EXPECT_DOUBLE_EQ(d->courseDeviation, 0);
    EXPECT_STREQ(shownFlag(*d), "TO");
    EXPECT_EQ(d->getType(), "HSI");  // the knob took the tap

    // On the ADF face the tap changes the course and leaves the card alone.
    d->setType("ADF");
    d->setADFHdg(123);
    d->setOBS(0);
    app.wait(500);
    app.tap(knobCentre(*d).x, knobCentre(*d).y);
    EXPECT_EQ(d->OBS, 20);
    EXPECT_EQ(d->ADFHdg, 123);
    EXPECT_EQ(d->knobLabel->rotation, 20);
}

TEST_F(NavDisplayTest, KnobTurnsWithTheFingerAroundIt) {
    auto d = makeDisplay(1);
    d->setOBS(350);
    // 20 deg clockwise around the knob: the finger stays close enough to its start for the touch to end
    // as a tap too, which must not centre the course that the finger just set.
    turnFinger(knobCentre(*d), 20, 45, 20);
    EXPECT_EQ(d->OBS, 10);
    EXPECT_EQ(station->obsCalls.back(), 10);
    turnFinger(knobCentre(*d), 20, 300, -30);
    EXPECT_EQ(d->OBS, 340);
    app.wait(500);
    app.tap(knobCentre(*d).x, knobCentre(*d).y);  // a plain tap still centres (aircraft on radial 270 here)
    EXPECT_EQ(d->OBS, fix360(d->brgTo));

    // A whole turn of the finger brings the value back; half way it stands 180 away.
    d->setOBS(30);
    engine::Point k = knobCentre(*d);
    down(compassPoint(k, 0, 20));
    for (int a = 10; a <= 180; a += 10) move(compassPoint(k, a, 20));
    EXPECT_EQ(d->OBS, 210);
    for (int a = 190; a <= 360; a += 10) move(compassPoint(k, a, 20));
    EXPECT_EQ(d->OBS, 30);
    up(compassPoint(k, 0, 20));
}

TEST_F(NavDisplayTest, CardDragFollowsTheFingerOnVORAndADFAndTheArrowOnHSI) {
    auto d = makeDisplay(1);
    d->setOBS(30);
    turnFinger(centre(*d), 90, 20, 10);  // VOR: the card turns 10 deg clockwise with the finger
    EXPECT_EQ(d->OBS, 20);
    EXPECT_EQ(d->cardGroup->rotation, -20);

    d->setType("HSI");
    d->setOBS(30);
    turnFinger(centre(*d), 90, 20, 10);  // HSI: the course arrow follows the finger
    EXPECT_EQ(d->OBS, 40);

    d->setType("ADF");
    d->setOBS(30);
    d->setADFHdg(100);
    turnFinger(centre(*d), 90, 20, 10);  // ADF card: follows the finger, the heading set falls
    EXPECT_EQ(d->ADFHdg, 90);
    EXPECT_EQ(norm360(d->cardGroup->rotation), 270);
    turnFinger(knobCentre(*d), 20, 45, 15);  // ADF knob: the card heading rises, the course stays
    EXPECT_EQ(d->ADFHdg, 105);
    EXPECT_EQ(d->OBS, 30);

    d->setType("RMI");
    double card = d->cardGroup->rotation;
    turnFinger(centre(*d), 90, 20, 40);
    app.wait(500);
    engine::Point k = compassPoint(knobCentre(*d), 45, 20);
    app.tap(k.x, k.y);  // the knob is hidden on the RMI
    EXPECT_EQ(d->OBS, 30);
    EXPECT_EQ(d->ADFHdg, 105);
    EXPECT_EQ(d->cardGroup->rotation, card);
    EXPECT_EQ(d->getType(), "RMI");
}

TEST_F(NavDisplayTest, OnlyTheRoundCardTurnsTheOBSNotTheCornersOfItsImage) {
    auto d = makeDisplay(1);
    for (const char* face : {"VOR", "HSI"}) {
        SCOPED_TRACE(face);
        d->setType(face);
        d->setOBS(30);
        turnFinger(centre(*d), 150, 314.5, 30);  // the top-left corner of the square card image
        EXPECT_EQ(d->OBS, 30);
        turnFinger(centre(*d), 100, 320, 10);  // on the card
        EXPECT_NE(d->OBS, 30);
    }
}

TEST_F(NavDisplayTest, FacesCycleByDoubleTapAndBySwitchIcon) {
    auto d = makeDisplay(1);
    engine::Point c = centre(*d);
    engine::Point onCard = compassPoint(c, 30, 60);
    const char* expected[] = {"HSI", "ADF", "RMI", "VOR"};
    for (const char* face : expected) {
        app.tap(onCard.x, onCard.y);
        app.wait(50);
        app.tap(onCard.x, onCard.y);
        app.wait(500);
        EXPECT_EQ(d->getType(), face);
    }
    // A single tap does nothing; every tap on the switch icon advances one face.
    app.tap(onCard.x, onCard.y);
    app.wait(500);
    EXPECT_EQ(d->getType(), "VOR");
    engine::Point icon = d->faceSwitch->localToContent(-15, -9.5);  // the icon's middle
    app.tap(icon.x, icon.y);
    app.wait(500);
    EXPECT_EQ(d->getType(), "HSI");
    app.tap(icon.x, icon.y);
    app.wait(50);
    app.tap(icon.x, icon.y);
    app.wait(500);
    EXPECT_EQ(d->getType(), "RMI");
    // On the RMI the knob is hidden, so a double tap where it would be (on the card) changes the face.
    engine::Point k = compassPoint(knobCentre(*d), 45, 20);
    app.tap(k.x, k.y);
    app.wait(50);
    app.tap(k.x, k.y);
    EXPECT_EQ(d->getType(), "VOR");
}

TEST_F(NavDisplayTest, InitialFaceIndexOutOfRangeIsBroughtIntoTheList) {
    EXPECT_EQ(makeDisplay(0)->getType(), "VOR");
    EXPECT_EQ(makeDisplay(9)->getType(), "RMI");
}

class ILSDisplayTest : public NavDisplayTest {
   protected:
    std::shared_ptr<NavDisplay> makeILS(int face = 2) {
        station->localizerCourse = 90;
        app::NavDisplay::Options o;
        o.isILS = true;
        o.GSStation = antenna;
        return makeDisplay(face, o);
    }
    // The aircraft sees the antenna `deg` below the horizontal, ahead of it.
    void seeAntennaAt(double deg) {
        antenna->x = 1000;
        antenna->y = 500;
        profile->x = antenna->x - 2000 * std::cos(engine::toRadians(deg));
        profile->y = antenna->y - 2000 * std::sin(engine::toRadians(deg));
    }
};

TEST_F(ILSDisplayTest, OffersOnlyVORAndHSIAndKeepsTheLocalizerCourse) {
    putOnRadial(270);  // west of the localizer, on the inbound course 090
    auto d = makeILS(2);
    using Face = app::NavDisplay::Face;
    EXPECT_EQ(d->faces(), (std::vector<Face>{Face::VOR, Face::HSI}));
    EXPECT_EQ(d->OBS, 90);
    EXPECT_EQ(d->getType(), "HSI");
    EXPECT_TRUE(d->GSScale->isVisible);
    EXPECT_TRUE(d->GSPointer->isVisible);
    EXPECT_FALSE(d->setType("ADF"));
    d->nextFace();
    EXPECT_EQ(d->getType(), "VOR");
    EXPECT_TRUE(d->GSNeedle->isVisible);
    EXPECT_TRUE(d->verticalDots->isVisible);
    d->nextFace();
    EXPECT_EQ(d->getType(), "HSI");

    putOnRadial(268);  // south of the localizer course: fly left
    d->update();
    double deviation = d->courseDeviation;
    EXPECT_DOUBLE_EQ(deviation, -2);
    d->setOBS(120);  // the arrow turns, the deviation stays on the localizer
    EXPECT_EQ(d->OBS, 90);
    EXPECT_EQ(d->courseGroup->rotation, 120);
    EXPECT_DOUBLE_EQ(d->courseDeviation, deviation);
    EXPECT_EQ(makeILS(7)->getType(), "HSI");
}

TEST_F(ILSDisplayTest, GlideSlopeNeedlePointerAndFlag) {
    auto d = makeILS(1);
    struct Case {
        double phi, needle, pointer;
        bool flag;
        const char* why;
    } cases[] = {
        {3, 0, 0, false, "on the 3 deg path: both centred"},
        {5, 8, 8, false, "above the path: needle and pointer go down (fly down)"},
        {2, -4, -4, false, "below the path: they go up"},
        {10, 27, 28, false, "needle at its stop, pointer not yet"},
        {14, 27, 40, false, "both at full scale"},
        {27, 27, 40, false, "27 is outside: both stay where they were"},
        {-1, -16, -16, false, "well below"},
        {30, -16, -16, true, "past the antenna's range: GS flag, indications stay"},
        {-27, -16, -16, false, "-27 leaves them too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        seeAntennaAt(c.phi);
        d->update();
        EXPECT_DOUBLE_EQ(d->glidePathAngle, c.phi);
        EXPECT_DOUBLE_EQ(d->GSNeedle->rotation, c.needle);
        EXPECT_DOUBLE_EQ(d->GSPointer->y, c.pointer);
        EXPECT_EQ(d->GSFlag->isVisible, c.flag);
        if (c.needle > 0) {
            EXPECT_GT(d->GSNeedle->localToContent(170, 0).y, centre(*d).y);
        }  // free end down
    }
}

TEST_F(ILSDisplayTest, WithoutAntennaItSaysSoAndRestsBelowThePath) {
    station->localizerCourse = 90;
    app::NavDisplay::Options o;
    o.isILS = true;
    auto d = makeDisplay(1, o);
    auto out = prints();
    EXPECT_NE(std::find(out.begin(), out.end(), "must provide GS Station if ILS!"), out.end());
    EXPECT_EQ(d->glidePathAngle, 0);
    EXPECT_DOUBLE_EQ(d->GSNeedle->rotation, -12);
    EXPECT_DOUBLE_EQ(d->GSPointer->y, -12);
}

TEST_F(NavDisplayTest, PublishesItsStateAndNamesItsElements) {
    putOnRadial(90);
    auto d = makeDisplay(1);
    d->setOBS(90);
    ASSERT_TRUE(d->stateProvider);
    auto s = d->stateProvider();
    EXPECT_EQ(s["OBS"], 90);
    EXPECT_EQ(s["brgTo"], 270);
    EXPECT_EQ(s["brgFrom"], 90);
    EXPECT_EQ(s["flag"], "FROM");
    EXPECT_EQ(s["navDispIndex"], 1);
    for (const char* n : {"compassCard", "marker", "TOFlag", "FROMFlag", "NAVFlag", "GSFlag", "VORNeedle",
                          "GSNeedle", "HSINeedle", "HSIOBS", "bearingNeedle", "knob", "title", "faceSwitch"})
        EXPECT_NE(d->findByName(n), nullptr) << n;
}

TEST_F(NavDisplayTest, HandlersDoNothingOnceTheDisplayIsGone) {
    auto d = makeDisplay(1);
    std::weak_ptr<NavDisplay> weak = d;
    engine::Point k = knobCentre(*d);
    down(compassPoint(k, 0, 20));
    d->removeSelf();
    d.reset();
    app.wait(50);
    EXPECT_TRUE(weak.expired());
    move(compassPoint(k, 30, 20));
    up(compassPoint(k, 30, 20));
    app.tap(k.x, k.y);
    SUCCEED();
}

}  // namespace
