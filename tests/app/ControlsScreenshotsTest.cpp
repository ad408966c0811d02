// Renders the flight controls and overlays in the states a user meets them, at 1x and 3x, to PNG
// files for a visual check (<build>/screenshots/controls/), reached through real taps and drags. Each
// picture is also checked for the colour that tells its state: the lit arrow on its own side, the
// throttle head at its height, the wind dot at its direction, the popover's panel and the message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "TestApp.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/InfoPopover.h"
#include "UIComponents/STDRateButtons.h"
#include "UIComponents/SpeedControlSlider.h"
#include "UIComponents/WindControlPanel.h"
#include "engine/Platform.h"
#include "engine/Png.h"
#include "globals.h"

namespace {

const std::filesystem::path kOut = std::filesystem::path(SKELMIR_BINARY_DIR) / "screenshots" / "controls";

// Channels run from 0 to 255, to match the bytes of the rendered picture.
struct Rgb {
    int r, g, b;
};
const Rgb kGreen{0, 128, 0}, kGrey{140, 140, 140}, kRed{153, 0, 0}, kWhite{255, 255, 255};
const Rgb kBlue{115, 135, 255}, kHead{30, 30, 34}, kMessage{0, 115, 26};

// A box in content units and the colour expected (or not) in it.
struct Probe {
    // The lower edges are included and the upper ones are not. Boxes must lie inside the 750 by
    // 480 content area, since count does not clip them.
    double x0, y0, x1, y1;
    Rgb colour;
    bool present;
};

// One picture: the name becomes part of the file name, act brings a fresh app into the state, and
// the probes are then checked on the rendered pixels.
struct Shot {
    const char* name;
    std::function<void(testing_support::TestApp&)> act;
    std::vector<Probe> probes;
};

// The app is declared first, so it exists before the controls are inserted into its stage and is
// destroyed after this struct's own pointers to them.
struct Controls {
    testing_support::TestApp app;
    std::shared_ptr<app::STDRateButtons> turn;
    std::shared_ptr<app::SpeedControlSlider> slider;
    explicit Controls(int scale) : app(options(scale)) {
        auto bg = engine::newRect(&app.stage(), 375, 240, 754, 484);  // past the edges: no fringe
        // This colour comes to about (240, 242, 247), which differs from white by about 15 + 13 +
        // 8 = 36 and so counts as white under the tolerance of 40.
        bg->setFillColor(engine::Color::rgb(0.94, 0.95, 0.97));
        turn = app::STDRateButtons::create({[] {}});
        turn->x = 110;
        turn->y = 110;
        app.stage().insert(turn);
        slider = app::SpeedControlSlider::create({-300, 650, [](const engine::TouchEvent&) {}});
        slider->x = 650;
        slider->y = 240;
        // The range -300 to 650 has its middle at 175, so 120 puts the head a little below the
        // slider's centre, near y = 254, where the slider shot takes hold of it. That drag goes on
        // to y = 470, but the head is expected at about 360, the low end of its travel.
        slider->setSliderValue(120);
        app.stage().insert(slider);
    }
    // Static because it runs in the initialiser list, before any member exists. The window is a
    // whole multiple of 750 by 480, so one content unit is exactly scale pixels and count can
    // convert by multiplying.
    static platform::HeadlessPlatform::Options options(int scale) {
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = 750 * scale;
        o.pixelHeight = 480 * scale;
        return o;
    }
};

void taps(testing_support::TestApp& app, double x, double y, int n) {
    for (int i = 0; i < n; ++i) {
        app.tap(x, y);
        app.wait(400);
    }
}

// Counts the pixels in the box whose channel differences add up to less than 40, ignoring alpha.
// Against kGreen, (10, 140, 15) is off by 10 + 12 + 15 = 37 and counts, while (20, 140, 10) is off
// by 42 and does not.
int count(const platform::Pixels& px, int scale, const Probe& p) {
    int n = 0;
    for (int y = int(p.y0 * scale); y < int(p.y1 * scale); ++y)
        for (int x = int(p.x0 * scale); x < int(p.x1 * scale); ++x) {
            const uint8_t* c = &px.rgba[size_t(y * px.width + x) * 4];
            if (std::abs(c[0] - p.colour.r) + std::abs(c[1] - p.colour.g) + std::abs(c[2] - p.colour.b) < 40)
                ++n;
        }
    return n;
}

TEST(ControlsScreenshots, EachStateLooksAsItShould) {
    const std::vector<Shot> shots = {
        // The arrows stand at 54 and 166, the cross between them at 110.
        {"turn_off",
         [](testing_support::TestApp&) {},
         {{20, 85, 200, 140, kGreen, false},
          {30, 98, 78, 122, kGrey, true},
          {142, 98, 190, 122, kGrey, true},
          {96, 96, 124, 124, kRed, false}}},
        {"turn_left_x1.5",
         [](testing_support::TestApp& a) { taps(a, 54, 110, 3); },
         {{30, 98, 78, 122, kGreen, true},
          {142, 95, 195, 140, kGreen, false},
          {96, 96, 124, 124, kRed, true},
          {42, 123, 66, 137, kGreen, true}}},
        {"turn_right_x2.5",
         [](testing_support::TestApp& a) { taps(a, 166, 110, 5); },
         {{142, 98, 190, 122, kGreen, true},
          {25, 95, 80, 140, kGreen, false},
          {154, 123, 178, 137, kGreen, true}}},
        {"slider_minus300",
         [](testing_support::TestApp& a) { a.drag(650, 254, 650, 470, 300); },
         {{600, 350, 700, 370, kHead, true}, {600, 240, 700, 270, kHead, false}}},
        {"wind_270_35",
         [](testing_support::TestApp& a) {
             // The white probe is centred on (225, 240), straight left of the screen's centre at
             // (375, 240), which is where a bearing of 270 points.
             auto wind = std::make_shared<app::WindRecord>(app::WindRecord{270, 35});
             a.stage().insert(app::WindControlPanel::create(wind, {[](const app::WindRecord&) {}, 200}));
             a.wait(20);
         },
         {{222, 237, 228, 243, kWhite, true},
          {290, 165, 300, 175, kBlue, true},
          {420, 290, 490, 307, kBlue, true}}},
        {"popover_local_page",
         [](testing_support::TestApp& a) {
             // A panel of 600 by 400 centred on the screen spans x 75 to 675 and y 40 to 440. The
             // first probe sits just inside its bottom edge, the second to its left, where the
             // bare background would count as white: it passes only if the popover darkens the
             // surroundings.
             a.stage().insert(app::InfoPopover::create(
                 app::InfoPopoverOptions{"DME Explanation", 600, 400, "content/DMEExplanation.html"}));
             a.wait(20);
         },
         {{300, 433, 450, 438, kWhite, true}, {20, 200, 60, 260, kWhite, false}}},
        {"quick_message",
         [](testing_support::TestApp& a) {
             app::DisplayQuickMessage(&a.stage(), "Wind ON", {375, 200, 1000});
             a.wait(300);
         },
         {{300, 185, 450, 215, kMessage, true}}},
    };
    std::filesystem::create_directories(kOut);
    for (int scale : {1, 3}) {
        for (const auto& shot : shots) {
            // A new app for every picture, so taps and overlays from one shot never show up in the
            // next.
            Controls c(scale);
            shot.act(c.app);
            platform::Pixels px;
            // Without pixels the probes mean nothing, so a failed render ends the whole test. A
            // failed write or probe is only recorded, and the remaining pictures are still made.
            ASSERT_TRUE(c.app.platform().render(c.app.runtime(), px)) << shot.name;
            std::string file = std::string(shot.name) + "@" + std::to_string(scale) + "x.png";
            EXPECT_TRUE(engine::writePNG((kOut / file).string(), px)) << file;
            for (const auto& p : shot.probes) {
                int n = count(px, scale, p);
                // The threshold grows with the pixel area of a unit: more than 2 matching pixels
                // at 1x, more than 18 at 3x. An unwanted colour must not match even once.
                if (p.present)
                    EXPECT_GT(n, 2 * scale * scale) << file << " box " << p.x0 << "," << p.y0;
                else
                    EXPECT_EQ(n, 0) << file << " box " << p.x0 << "," << p.y0;
            }
        }
    }
}

}  // namespace
