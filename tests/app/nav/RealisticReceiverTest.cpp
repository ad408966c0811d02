// The realistic receivers against figures worked by hand: places are laid out with plain
// trigonometry (an offset of d * tan(a) is an angle a seen from d away) and the deflections expected
// are the fraction of the full-scale angle, so none of the figures comes from the code under test.
#include <gtest/gtest.h>

#include <cmath>

#include "nav/Receiver.h"

// Flags print by name (PrintTo is in ReceiverTest.cpp).
namespace {

using app::nav::Flag;
using app::nav::ReceiverMode;
namespace nav = app::nav;

double tanDeg(double degrees) { return std::tan(degrees * M_PI / 180); }

constexpr auto Realistic = ReceiverMode::Realistic;
constexpr auto Trainer = ReceiverMode::Trainer;

// A localizer antenna at the origin with the course 090 (east): the approach comes from the west.
TEST(RealisticReceiver, LocalizerDeflectionAndFlagAroundTheAntenna) {
    struct Case {
        engine::Point aircraft;
        double deflection;  // display units, 10 a dot
        Flag flag;
        const char* why;
    } cases[] = {
        {{-1000, 0}, 0, Flag::None, "on the centreline: no TO/FROM on a localizer"},
        {{-1000, -1000 * tanDeg(0.5)}, 10, Flag::None, "half a degree north: one dot, course to the right"},
        {{-1000, 1000 * tanDeg(0.25)}, -5, Flag::None, "a quarter degree south: half a dot left"},
        {{-5000, 5000 * tanDeg(1.25)}, -25, Flag::None, "1.25 degrees south, farther out: the same angle"},
        {{-1000, -1000 * tanDeg(2.5)}, 50, Flag::None, "2.5 degrees: full scale"},
        {{-1000, -1000 * tanDeg(10)}, 50, Flag::None, "10 degrees: held at full scale"},
        {{-1000, 1000 * tanDeg(34)}, -50, Flag::None, "34 degrees: still inside the coverage"},
        {{-1000, -1000 * tanDeg(40)}, 50, Flag::NAV, "40 degrees off: outside the coverage, flagged"},
        {{0, -1000}, 50, Flag::NAV, "abeam the antenna"},
        {{1000, 0}, 0, Flag::None, "behind the antenna on the back course"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        nav::Tuning t;
        t.aircraft = c.aircraft;
        t.heading = 90;
        t.OBS = 90;
        t.beam = nav::Beam::Localizer;
        const nav::Reading r = nav::read(t, nullptr, Realistic);
        EXPECT_NEAR(r.cdiDeflection, c.deflection, 1e-6);
        EXPECT_NEAR(r.cdiFraction, c.deflection / 50, 1e-6);
        EXPECT_EQ(r.flag, c.flag);
    }
}

// What the trainer's receiver makes of the same places: its angle is taken down to whole degrees
// and 5 units a degree.
TEST(RealisticReceiver, TheTrainerReadsTheSamePlacesOnItsOwnScale) {
    struct Case {
        engine::Point aircraft;
        double trainer, realistic;
        const char* why;
    } cases[] = {
        {{-1000, -1000 * tanDeg(0.5)}, 0, 10, "north of the line: the trainer shows it centred"},
        {{-1000, 1000 * tanDeg(0.1)}, -5, -2, "a tenth of a degree south: the trainer a full degree"},
        {{-1000, -1000 * tanDeg(2)}, 10, 40, "two degrees north"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        nav::Tuning t;
        t.aircraft = c.aircraft;
        t.OBS = 90;
        t.beam = nav::Beam::Localizer;
        EXPECT_NEAR(nav::read(t, nullptr, Trainer).cdiDeflection, c.trainer, 1e-6);
        EXPECT_NEAR(nav::read(t, nullptr, Realistic).cdiDeflection, c.realistic, 1e-6);
    }
}

// The glide path's origin at (0, 0) in the profile frame (y down); the aircraft west of it.
TEST(RealisticReceiver, GlideSlopeNeedlesAndFlagAlongTheApproach) {
    struct Case {
        double west, above;  // profile units from the origin
        double heightScale;
        double pointer;  // HSI pointer, 20 units a dot, positive: the path below (fly down)
        bool flag;
        const char* why;
    } cases[] = {
        {1000, 1000 * tanDeg(3), 1, 0, false, "on the 3 degree path"},
        {1000, 1000 * tanDeg(3.35), 1, 20, false, "0.35 degree high: one dot"},
        {4000, 4000 * tanDeg(2.65), 1, -20, false, "0.35 degree low, farther out: one dot"},
        {1000, 1000 * tanDeg(3.7), 1, 40, false, "0.7 degree high: full scale"},
        {1000, 1000 * tanDeg(2.0), 1, -40, false, "2 degrees: held at full scale, not flagged"},
        {1000, 1000 * tanDeg(1.3), 1, -40, true, "1.3 degrees: under the covered sector, flagged"},
        {1000, 1000 * tanDeg(5.3), 1, 40, true, "5.3 degrees: in the false paths' region, flagged"},
        {1000, 5 * 1000 * tanDeg(3), 5, 0, false, "heights drawn five times: on the path"},
        {1000, 5 * 1000 * tanDeg(3.35), 5, 20, false, "heights drawn five times: one dot high"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const double phi = nav::glidePathAngle({-c.west, -c.above}, {0, 0}, Realistic, c.heightScale);
        const auto gs = nav::glideSlopeIndication(phi, Realistic);
        ASSERT_TRUE(gs.has_value());
        EXPECT_NEAR(gs->pointer, c.pointer, 1e-6);
        EXPECT_NEAR(gs->needle, c.pointer / 40 * nav::kGSNeedleLimit, 1e-6);
        EXPECT_EQ(nav::glideSlopeFlag(phi, Realistic), c.flag);
    }
    // Past the origin there is no path: flagged, and the needles stay where they were.
    const double behind = nav::glidePathAngle({200, -10}, {0, 0}, Realistic);
    EXPECT_TRUE(nav::glideSlopeFlag(behind, Realistic));
    EXPECT_FALSE(nav::glideSlopeIndication(behind, Realistic).has_value());
    const nav::GlideSlopeIndication before{5, 7};
    EXPECT_EQ(nav::heldGlideSlope(behind, before, Realistic).pointer, 7);
    // The realistic angle is not rounded to a tenth as the trainer's is.
    const engine::Point p{-1000, -1000 * tanDeg(3.04)};
    EXPECT_NEAR(nav::glidePathAngle(p, {0, 0}, Realistic), 3.04, 1e-9);
    EXPECT_DOUBLE_EQ(nav::glidePathAngle(p, {0, 0}, Trainer), 3.0);
}

TEST(RealisticReceiver, VORConeOfConfusionAndSlantRange) {
    struct Case {
        double ground, height;
        bool inCone;
        const char* why;
    } cases[] = {
        {0, 1000, true, "straight overhead"},
        {1000 * tanDeg(38), 1000, true, "38 degrees from the vertical"},
        {1000 * tanDeg(42), 1000, false, "42 degrees from the vertical"},
        {500, 0, false, "level with the station: no cone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(nav::inConeOfConfusion(c.ground, c.height), c.inCone);
        // A VOR north of the aircraft, flown inbound on 360.
        nav::Tuning t;
        t.aircraft = {0, c.ground};
        t.OBS = 0;
        t.height = c.height;
        EXPECT_EQ(nav::read(t, nullptr, Realistic).flag, c.inCone ? Flag::NAV : Flag::TO);
        EXPECT_TRUE(c.ground == 0 || nav::read(t, nullptr, Trainer).flag == Flag::TO)
            << "the trainer knows no cone";
    }
    // The DME: 3 over the ground and 4 up is 5 away (the trainer gives the 3).
    nav::Tuning t;
    t.aircraft = {0, 3};
    t.height = 4;
    EXPECT_DOUBLE_EQ(nav::read(t, nullptr, Realistic).DME, 5);
    EXPECT_DOUBLE_EQ(nav::read(t, nullptr, Trainer).DME, 3);
    // A VOR keeps its 10 degree scale on a realistic receiver, unrounded.
    t = {};
    t.aircraft = {1000 * tanDeg(4.5), 1000};  // 4.5 degrees east of the 180 radial, inbound 360
    t.OBS = 0;
    EXPECT_NEAR(nav::read(t, nullptr, Realistic).cdiDeflection, -22.5, 1e-6);
}

}  // namespace
