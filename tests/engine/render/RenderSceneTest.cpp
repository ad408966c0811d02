// The renderer on SDL's software renderer: a scene with every primitive, checked pixel by pixel at
// chosen points (inside, outside, on the anti-aliased fringe, beyond a clip) at 1 and 3 device
// pixels per unit. The frames are also written as PNGs under the build folder for a look by eye.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "TestApp.h"
#include "TestImage.h"
#include "engine/Platform.h"
#include "engine/Png.h"
#include "engine/render/ImageCache.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace testing_support;

namespace {

class RenderScene : public ::testing::TestWithParam<int> {
   protected:
    RenderScene() : app_(options()), ppu_(app_.runtime().display().pixelsPerUnit) {}
    static platform::HeadlessPlatform::Options options() {
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = 750 * GetParam();
        o.pixelHeight = 480 * GetParam();
        return o;
    }
    double ppu() const { return ppu_; }
    Group& stage() { return app_.stage(); }

    void render() {
        ASSERT_TRUE(app_.platform().render(app_.runtime(), frame_));
        ASSERT_EQ(frame_.width, 750 * GetParam());
    }
    void save(const std::string& name) {
        fs::path out = fs::path(SKELMIR_BINARY_DIR) / "test-output";
        fs::create_directories(out);
        engine::writePNG(out / (name + "@" + std::to_string(GetParam()) + "x.png"), frame_);
    }
    // Colour of the device pixel with this index.
    Rgb pixel(int px, int py) const {
        px = std::clamp(px, 0, frame_.width - 1);
        py = std::clamp(py, 0, frame_.height - 1);
        const uint8_t* p = &frame_.rgba[size_t(py * frame_.width + px) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
    // Colour of the pixel under a content point.
    Rgb at(double x, double y) const { return pixel(int(std::floor(x * ppu())), int(std::floor(y * ppu()))); }

    TestApp app_;
    double ppu_;
    platform::Pixels frame_;
};

::testing::AssertionResult near(Rgb got, Rgb want, double tol = 0.08) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

void background(Group& stage, Color c = {0, 0, 0, 1}) {
    auto bg = newRect(&stage, 375, 240, 750, 480);
    bg->setFillColor(c);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Density, RenderScene, ::testing::Values(1, 3),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

// White lines on black: the pixels across each line follow its width, with a one-pixel ramp.
TEST_P(RenderScene, LinesOfEveryWidthAndAngleAreCleanAcross) {
    background(stage());
    const double widths[] = {1, 2, 3, 4, 6};
    const double angles[] = {0, 30, 45, 90};
    struct Placed {
        Point mid;
        double angle, width;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 4; ++j) {
            Point mid{100.0 + 150.0 * double(j), 50.0 + 85.0 * double(i)};
            double a = toRadians(angles[j]);
            Point d{std::cos(a) * 30, std::sin(a) * 30};
            auto l = newLine(&stage(), {{mid.x - d.x, mid.y - d.y}, {mid.x + d.x, mid.y + d.y}});
            l->setStrokeColor({1, 1, 1, 1});
            l->setStrokeWidth(widths[i]);
            placed.push_back({mid, a, widths[i]});
        }
    render();
    save("lines");
    // SDL's software renderer places vertices on whole pixels, so edges may sit half a pixel off:
    // inside means a pixel farther than one pixel within the edge, outside one and a half beyond.
    int inside = 0, outside = 0;
    for (const Placed& p : placed) {
        Point n{-std::sin(p.angle), std::cos(p.angle)};
        Point dir{std::cos(p.angle), std::sin(p.angle)};
        double hw = p.width * ppu() / 2;
        Point m{p.mid.x * ppu(), p.mid.y * ppu()};
        int ramp[2] = {0, 0};  // partly covered pixels on each side
        int reach = int(hw) + 4;
        for (int py = int(m.y) - reach; py <= int(m.y) + reach; ++py)
            for (int px = int(m.x) - reach; px <= int(m.x) + reach; ++px) {
                Point c{px + 0.5 - m.x, py + 0.5 - m.y};
                if (std::abs(c.x * dir.x + c.y * dir.y) > 3) continue;  // near the middle only
                double across = c.x * n.x + c.y * n.y, dist = std::abs(across);
                double v = pixel(px, py).r;
                std::string where = "width " + std::to_string(p.width) + " at " +
                                    std::to_string(toDegrees(p.angle)) + "deg, pixel " + std::to_string(px) +
                                    "," + std::to_string(py) + ", " + std::to_string(dist) +
                                    " px from the centre";
                if (hw >= 1.5 && dist < hw - 1) {
                    EXPECT_GT(v, 0.85) << where;
                    ++inside;
                }
                if (dist > hw + 1.5) {
                    EXPECT_LT(v, 0.05) << where;
                    ++outside;
                }
                if (v > 0.15 && v < 0.85) {
                    EXPECT_LT(dist, hw + 1.5) << where;
                    ++ramp[across > 0];
                }
            }
        // Slanted edges are anti-aliased: partly covered pixels run along both of them. (At 45 degrees
        // the software renderer's whole-pixel vertices put every pixel centre on an end of the ramp.)
        if (std::abs(toDegrees(p.angle) - 30) < 1e-9) {
            EXPECT_GE(ramp[0], 2) << "width " << p.width << " at " << toDegrees(p.angle);
            EXPECT_GE(ramp[1], 2) << "width " << p.width << " at " << toDegrees(p.angle);
        }
        // A line as thin as a pixel still shows at its centre.
        if (hw < 1) {
            double best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) best = std::max(best, pixel(int(m.x) + dx, int(m.y) + dy).r);
            EXPECT_GT(best, 0.45) << "width " << p.width << " at " << toDegrees(p.angle);
        }
    }
    EXPECT_GT(inside, 40);
    EXPECT_GT(outside, 80);
}

// Corners of thick polylines: filled at a gentle turn, cut by a bevel at a hairpin (no spike).
TEST_P(RenderScene, PolylineJoinsAreFilledAndSharpTurnsBevelled) {
    background(stage());
    auto gentle = newLine(&stage(), {{100, 200}, {200, 200}, {260, 300}});
    gentle->setStrokeWidth(8);
    auto hairpin = newLine(&stage(), {{400, 200}, {550, 200}, {400, 230}});
    hairpin->setStrokeWidth(8);
    render();
    save("joins");
    // The outer corner of the gentle turn (just outside the vertex, away from the turn) is covered.
    EXPECT_GT(at(201, 197).r, 0.85);
    EXPECT_GT(at(200, 200).r, 0.85);
    // The hairpin's miter would reach ~20 units past the vertex; the bevel stops it near the line end.
    EXPECT_GT(at(548, 201).r, 0.85);
    EXPECT_LT(at(562, 200).r, 0.05);
    // Between the two legs of the hairpin, away from the vertex, stays clear.
    EXPECT_LT(at(450, 212).r, 0.05);
}

TEST_P(RenderScene, CirclesRoundedRectsRectsAndPolygons) {
    background(stage());
    auto disc = newCircle(&stage(), 100, 100, 30);
    disc->setFillColor({1, 0, 0, 1});
    auto ring = newCircle(&stage(), 200, 100, 30);
    ring->setFillColor({0, 0, 0, 0});
    ring->setStrokeColor({0, 1, 0, 1});
    ring->setStrokeWidth(4);
    auto rr = newRoundedRect(&stage(), 350, 100, 120, 60, 20);
    rr->setFillColor({0, 0, 1, 1});
    rr->setStrokeColor({1, 1, 1, 1});
    rr->setStrokeWidth(2);
    auto tri = newPolygon(&stage(), 0, 0, {{500, 60}, {560, 140}, {440, 140}});
    tri->setFillColor({1, 1, 0, 1});
    auto rotated = newRect(&stage(), 650, 100, 60, 20);
    rotated->rotation = 45;
    rotated->setFillColor({0, 1, 1, 1});
    render();
    save("shapes");

    EXPECT_TRUE(near(at(100, 100), {1, 0, 0}));
    EXPECT_TRUE(near(at(100, 72), {1, 0, 0}));  // inside the edge
    EXPECT_TRUE(near(at(100, 66), kBlack));     // beyond it
    // The rim is anti-aliased: most pixels it crosses are partly covered.
    int partial = 0;
    for (int py = int(65 * ppu()); py < int(135 * ppu()); ++py)
        for (int px = int(65 * ppu()); px < int(135 * ppu()); ++px)
            partial += pixel(px, py).r > 0.15 && pixel(px, py).r < 0.85;
    EXPECT_GT(partial, int(2 * kPi * 30 * ppu() * 0.5));
    EXPECT_TRUE(near(at(200, 100), kBlack));      // ring: hollow
    EXPECT_TRUE(near(at(230, 100), {0, 1, 0}));   // on the outline
    EXPECT_TRUE(near(at(200, 67.5), {0, 0, 0}));  // just outside the outline
    EXPECT_TRUE(near(at(350, 100), {0, 0, 1}));
    EXPECT_TRUE(near(at(350, 70), kWhite));      // top outline
    EXPECT_TRUE(near(at(292, 72), kBlack));      // the rounded-off corner
    EXPECT_TRUE(near(at(295, 100), {0, 0, 1}));  // the straight side inside the outline
    EXPECT_TRUE(near(at(500, 120), {1, 1, 0}));
    EXPECT_TRUE(near(at(450, 70), kBlack));  // left of the triangle's slanted side
    EXPECT_TRUE(near(at(650, 100), {0, 1, 1}));
    EXPECT_TRUE(near(at(665, 115), {0, 1, 1}));  // along the turned long side
    EXPECT_TRUE(near(at(665, 85), kBlack));      // across it
}

TEST_P(RenderScene, ImagesRotateTintTwoToneAndShowAPlaceholderWhenMissing) {
    background(stage(), {0.5, 0.5, 0.5, 1});
    std::string halves = writeImage("halves.png", 40, 20, [](int x, int) {
        return x < 20 ? Rgb{1, 0, 0} : Rgb{0, 1, 0};
    });
    std::string white = writeImage("white.png", 16, 16, [](int, int) { return kWhite; });
    std::string bw = writeImage("bw.png", 40, 20, [](int x, int) { return x < 20 ? kBlack : kWhite; });

    auto plain = newImage(&stage(), halves, 80, 40);
    plain->x = 100;
    plain->y = 100;
    auto turned = newImage(&stage(), halves, 80, 40);
    turned->x = 250;
    turned->y = 100;
    turned->rotation = 90;  // clockwise: the left (red) half ends up on top
    auto tinted = newImage(&stage(), white, 40, 40);
    tinted->x = 400;
    tinted->y = 100;
    tinted->setFillColor({0, 0, 1, 1});
    auto twoTone = newImage(&stage(), bw, 80, 40);
    twoTone->x = 550;
    twoTone->y = 100;
    twoTone->setTwoTone({1, 0, 0, 1});
    auto missing = newImage(&stage(), "images/doesNotExist.png", 40, 40);
    missing->x = 100;
    missing->y = 250;
    render();
    save("images");

    EXPECT_TRUE(near(at(80, 100), {1, 0, 0}));
    EXPECT_TRUE(near(at(120, 100), {0, 1, 0}));
    EXPECT_TRUE(near(at(250, 75), {1, 0, 0}));
    EXPECT_TRUE(near(at(250, 125), {0, 1, 0}));
    EXPECT_TRUE(near(at(215, 100), {0.5, 0.5, 0.5}));  // the turned image is only 40 wide now
    EXPECT_TRUE(near(at(400, 100), {0, 0, 1}));
    EXPECT_TRUE(near(at(530, 100), {1, 0, 0}));  // dark takes the colour
    EXPECT_TRUE(near(at(570, 100), kWhite));     // light stays white
    EXPECT_TRUE(near(at(100, 250), {1, 0, 1}));
    EXPECT_TRUE(near(at(100, 275), {0.5, 0.5, 0.5}));
}

TEST_P(RenderScene, TextIsDrawnAlignedAndTurnsWithItsGroup) {
    background(stage());
    auto level = newText(&stage(), "HHHHHH", 200, 100, "system", 30);
    level->setColor({1, 1, 1, 1});
    auto g = newGroup(&stage());
    g->x = 500;
    g->y = 240;
    g->rotation = 90;
    auto turned = newText(g.get(), "HHHHHH", 0, 0, "system", 30);
    turned->setColor({1, 1, 1, 1});
    auto lcd = newText(&stage(), "88.8", 200, 300, "LCDMono", 40);
    lcd->setColor({1, 0.5, 0, 1});
    render();
    save("text");

    // Count lit pixels in boxes: the level text spans its measured width, the turned one runs down.
    auto lit = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (double y = y0; y < y1; y += 1 / ppu())
            for (double x = x0; x < x1; x += 1 / ppu()) n += at(x, y).r > 0.5;
        return n;
    };
    double w = level->width(), h = level->height();
    ASSERT_GT(w, 100);
    EXPECT_GT(lit(200 - w / 2, 100 - h / 2, 200 - w / 4, 100 + h / 2), 20);  // left part
    EXPECT_GT(lit(200 + w / 4, 100 - h / 2, 200 + w / 2, 100 + h / 2), 20);  // right part
    EXPECT_EQ(lit(200 + w / 2 + 3, 100 - h / 2, 200 + w / 2 + 30, 100 + h / 2), 0);
    EXPECT_GT(lit(500 - h / 2, 240 - w / 2, 500 + h / 2, 240 - w / 4), 20);  // top of the turned text
    EXPECT_GT(lit(500 - h / 2, 240 + w / 4, 500 + h / 2, 240 + w / 2), 20);  // bottom
    EXPECT_EQ(lit(500 + w / 4, 240 - h / 2, 500 + w / 2, 240 + h / 2), 0);   // not sideways
    EXPECT_GT(lit(200 - lcd->width() / 2, 280, 200 + lcd->width() / 2, 320), 30);
}

TEST_P(RenderScene, ContainersClipAndOpacityMultiplies) {
    background(stage());
    auto clip = newContainer(&stage(), 60, 60);
    clip->x = 150;
    clip->y = 150;
    auto big = newRect(clip.get(), 0, 0, 200, 200);
    big->setFillColor({1, 1, 1, 1});
    // A nested container clips to the intersection of both boxes.
    auto inner = newContainer(clip.get(), 60, 60);
    inner->x = 30;
    inner->y = 30;
    auto other = newRect(inner.get(), 0, 0, 200, 200);
    other->setFillColor({1, 0, 0, 1});
    auto faded = newGroup(&stage());
    faded->alpha = 0.5;
    auto half = newRect(faded.get(), 400, 150, 60, 60);
    half->alpha = 0.5;  // quarter strength in the end
    half->setFillColor({1, 1, 1, 1});
    auto hidden = newGroup(&stage());
    hidden->isVisible = false;
    newRect(hidden.get(), 600, 150, 60, 60)->setFillColor({1, 1, 1, 1});
    render();
    save("clip");

    EXPECT_TRUE(near(at(130, 130), kWhite));
    EXPECT_TRUE(near(at(170, 170), {1, 0, 0}));
    EXPECT_TRUE(near(at(185, 150), kBlack));  // beyond the clip, the rect would still cover it
    EXPECT_TRUE(near(at(150, 110), kBlack));
    EXPECT_TRUE(near(at(195, 195), kBlack));  // inside the inner box but outside the outer one
    EXPECT_TRUE(near(at(400, 150), {0.25, 0.25, 0.25}, 0.03));
    EXPECT_TRUE(near(at(600, 150), kBlack));
}
