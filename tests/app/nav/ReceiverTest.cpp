// The receiver arithmetic against figures worked by hand (compass bearings from plain trigonometry,
// the folding of the deviation, the flag bands, the glide-slope scales), and the navigation display
// showing exactly what the receiver computes.
#include <gtest/gtest.h>

#include <cmath>

#include "../InstrumentFixture.h"
#include "nav/Receiver.h"

namespace app::nav {
void PrintTo(Flag f, std::ostream* os) { *os << flagName(f); }
}  // namespace app::nav

namespace {

using app::nav::Flag;
namespace nav = app::nav;

TEST(Receiver, BearingAndRadialFromPositions) {
    // Station at the origin; x east, y south. The expected radial is the compass direction of the
    // aircraft seen from the station, atan2(east, north), taken down to a whole degree.
    struct Case {
        engine::Point aircraft;
        double brgTo, radial;
        const char* why;
    } cases[] = {
        {{0, 100}, 360, 180, "due south: fly north, shown as 360 not 0"},
        {{0, -100}, 180, 0, "due north"},
        {{100, 0}, 270, 90, "due east"},
        {{-100, 0}, 450, 270, "due west: kept above 360"},
        {{100, -100}, 225, 45, "north-east"},
        {{300, 400}, 323, 143, "3-4-5 to the south-east: radial 143.13"},
        {{-300, -400}, 143, 323, "3-4-5 to the north-west: radial 323.13"},
        {{-400, 300}, 413, 233, "south-west: radial 233.13, bearing 053.13 kept as 413"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        double brg = nav::bearingTo(c.aircraft, {0, 0});
        EXPECT_EQ(brg, c.brgTo);
        EXPECT_EQ(nav::radialFrom(brg), c.radial);
        // The same in any unit: a map of 40 ft per unit and the same place in feet.
        EXPECT_EQ(nav::bearingTo({c.aircraft.x * 40 + 7, c.aircraft.y * 40 - 3}, {7, -3}), c.brgTo);
    }
    EXPECT_DOUBLE_EQ(nav::distance({300, 400}, {0, 0}), 500);
}

TEST(Receiver, DeviationDeflectionAndFlag) {
    struct Case {
        double OBS, brgTo;
        double deviation, deflection, fraction;
        Flag flag;
        const char* why;
    } cases[] = {
        {0, 360, 0, 0, 0, Flag::TO, "inbound 360 from due south"},
        {0, 350, -10, -50, -1, Flag::TO, "inbound 360, 10 deg east: full scale left"},
        {90, 440, -10, -50, -1, Flag::TO, "inbound 090 from the 260 radial: course to the left"},
        {90, 270, 0, 0, 0, Flag::FROM, "outbound on the 090 radial"},
        {90, 180, 90, 50, 1, Flag::NAV, "abeam on the 000 radial: not folded"},
        {60, 232, 8, 40, 0.8, Flag::FROM, "radial 052 outbound 060: course 8 deg right, beyond 3/4"},
        {60, 233.5, 6.5, 32.5, 0.65, Flag::FROM, "radial 053.5: within three-quarter scale"},
        {60, 247.5, -7.5, -37.5, -0.75, Flag::FROM, "radial 067.5: exactly three-quarter scale"},
        {90, 185, 85, 50, 1, Flag::NAV, "radial 005: inside the ambiguity band"},
        {90, 186, 84, 50, 1, Flag::FROM, "radial 006: just out of it"},
        {90, 355, -85, -50, -1, Flag::NAV, "radial 175"},
        {90, 354, -84, -50, -1, Flag::FROM, "radial 174"},
        {350, 355, 5, 25, 0.5, Flag::TO, "inbound 350 from the 175 radial, 5 deg east of the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        double d = nav::courseDeviation(c.OBS, c.brgTo);
        EXPECT_DOUBLE_EQ(d, c.deviation);
        double defl = nav::cdiDeflection(d);
        EXPECT_DOUBLE_EQ(defl, c.deflection);
        EXPECT_DOUBLE_EQ(nav::cdiFraction(defl), c.fraction);
        EXPECT_EQ(nav::toFromFlag(c.OBS, nav::radialFrom(c.brgTo)), c.flag);
    }
}

TEST(Receiver, RelativeBearingIsWhereTheADFNeedlePoints) {
    struct Case {
        double brgTo, heading, relative;
    } cases[] = {
        {360, 90, 270},  // station north, heading east: off the left wing
        {450, 10, 80},   // station west... bearing 090 kept as 450: 80 right of the nose
        {100, 350, 110},
        {270, 270, 0},  // straight ahead
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(nav::relativeBearing(c.brgTo, c.heading), c.relative);
}

TEST(Receiver, GlideSlopeFromTheProfile) {
    // Antenna at the origin of the profile frame (y down); the aircraft 1000 west and h above it sees
    // it atan(h / 1000) below the horizontal: tan 3 = 0.052408, tan 5 = 0.087489, tan 2 = 0.034921.
    struct Case {
        engine::Point aircraft;
        double angle;
        bool inRange;
        double needle, pointer, fraction;
        bool flag;
        const char* why;
    } cases[] = {
        {{-1000, -52.408}, 3, true, 0, 0, 0, false, "on the 3 deg path"},
        {{-1000, -87.489}, 5, true, 8, 8, 0.2, false, "2 deg above: fly down"},
        {{-1000, -34.921}, 2, true, -4, -4, -0.1, false, "1 deg below: fly up"},
        {{-1000, -176.327}, 10, true, 27, 28, 0.7, false, "needle at its stop, pointer not yet"},
        {{-1000, -249.328}, 14, true, 27, 40, 1, false, "both at full scale"},
        {{1000, -52.408}, 177, false, 0, 0, 0, true, "beyond the antenna, above it: GS flag"},
        {{1000, 52.408}, -177, false, 0, 0, 0, false, "beyond and below: no flag, needles held"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        double phi = nav::glidePathAngle(c.aircraft, {0, 0});
        EXPECT_DOUBLE_EQ(phi, c.angle);
        auto gs = nav::glideSlopeIndication(phi);
        ASSERT_EQ(gs.has_value(), c.inRange);
        if (gs) {
            EXPECT_DOUBLE_EQ(gs->needle, c.needle);
            EXPECT_DOUBLE_EQ(gs->pointer, c.pointer);
            EXPECT_DOUBLE_EQ(nav::glideSlopeFraction(*gs), c.fraction);
        }
        EXPECT_EQ(nav::glideSlopeFlag(phi), c.flag);
    }
    // Out of range the needles keep what they showed.
    nav::GlideSlopeIndication before{8, 8};
    EXPECT_DOUBLE_EQ(nav::heldGlideSlope(30, before).pointer, 8);
    EXPECT_DOUBLE_EQ(nav::heldGlideSlope(27, before).needle, 8);
    EXPECT_DOUBLE_EQ(nav::heldGlideSlope(3, before).pointer, 0);
}

TEST(Receiver, ReadingGathersEverythingAndHoldsTheGlideSlope) {
    nav::Tuning t;
    t.station = {1000, 0};  // a localizer 1000 east of the glide-slope antenna at the origin
    t.OBS = 90;
    t.aircraft = {-1000, 0};  // on the centre line, 2000 west of the localizer
    t.heading = 80;
    t.aircraftProfile = engine::Point{-1000, -87.489};
    t.GSAntenna = engine::Point{0, 0};
    nav::Reading r = nav::read(t);
    EXPECT_EQ(r.brgTo, 450);
    EXPECT_EQ(r.brgFrom, 270);
    EXPECT_EQ(r.courseDeviation, 0);
    EXPECT_EQ(r.flag, Flag::TO);
    EXPECT_DOUBLE_EQ(r.relativeBearing, 10);
    EXPECT_DOUBLE_EQ(r.distance, 2000);
    EXPECT_TRUE(r.hasGlideSlope);
    EXPECT_DOUBLE_EQ(r.glideSlopeFraction, 0.2);

    // Past the antenna the needles stay where the last reading left them.
    t.aircraftProfile = engine::Point{1000, -52.408};
    nav::Reading after = nav::read(t, &r);
    EXPECT_TRUE(after.GSFlag);
    EXPECT_DOUBLE_EQ(after.glideSlope.pointer, 8);
    EXPECT_DOUBLE_EQ(after.glideSlopeFraction, 0.2);

    t.aircraftProfile.reset();  // a VOR receiver has no glide slope
    EXPECT_FALSE(nav::read(t).hasGlideSlope);
}

// The display draws the receiver's numbers: over a circle of places and courses its fields and
// needles are exactly what read() gives for the same positions.
class DisplayAgreesWithReceiver : public instrument_test::InstrumentTest {};

TEST_F(DisplayAgreesWithReceiver, AtEveryPlaceAndCourse) {
    station->position = {400, 300};
    auto d = makeDisplay(1);
    for (int obs = 0; obs < 360; obs += 45) {
        d->setOBS(obs);
        for (int i = 0; i < 72; ++i) {
            const double a = engine::toRadians(i * 5.3);
            topDown->x = 400 + 700 * std::sin(a);
            topDown->y = 300 - 700 * std::cos(a);
            topDown->rotation = (i * 37) % 360;
            d->update();
            nav::Tuning t{
                {topDown->x, topDown->y}, topDown->rotation, station->position, double(obs), {}, {}};
            nav::Reading r = nav::read(t);
            SCOPED_TRACE(testing::Message() << "OBS " << obs << " step " << i);
            EXPECT_EQ(d->brgTo, r.brgTo);
            EXPECT_EQ(d->brgFrom, r.brgFrom);
            EXPECT_EQ(d->courseDeviation, r.courseDeviation);
            EXPECT_EQ(d->cdiDeflection, r.cdiDeflection);
            EXPECT_EQ(d->flag(), r.flag);
            EXPECT_EQ(d->HSINeedle->x, r.cdiDeflection);
        }
    }
    d->setType("ADF");
    d->update();
    EXPECT_DOUBLE_EQ(d->bearingNeedle->rotation, nav::relativeBearing(d->brgTo, topDown->rotation));
}

}  // namespace
