// Drawing on demand: a frame differs from the last one shown exactly when something visible changed;
// the runtime says when frames must run and when the next timer falls due; dense polylines are drawn
// with few joints and the same picture, extended point by point as when built at once; and a window
// backend lets uploaded image pixels go and reads them again when it needs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "SoftwareWindow.h"
#include "TestApp.h"
#include "engine/Platform.h"
#include "engine/render/ImageCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Tessellate.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace fs = std::filesystem;
using namespace engine;
using testing_support::TestApp;

namespace {

// A screen in small: a panel with a label and a marker, a trail, a clipped box and a hidden group.
struct MiniScreen {
    TestApp app;
    GroupPtr panel;
    std::shared_ptr<RectShape> marker;
    TextPtr label;
    LinePtr trail;
    ContainerPtr box;
    GroupPtr hidden;
    std::shared_ptr<Circle> hiddenDot;
    render::DrawList list;
    render::FrameSignature shown;

    MiniScreen() {
        Group& stage = app.stage();
        panel = newGroup(&stage);
        panel->x = 100;
        newRect(panel.get(), 0, 0, 200, 100)->setFillColor({0.2f, 0.2f, 0.3f, 1});
        marker = newRect(panel.get(), 20, 20, 10, 10);
        label = newText(panel.get(), "HDG 090", 60, 50, "system", 14);
        trail = newLine(&stage, {{300, 300}, {310, 305}});
        trail->setStrokeWidth(3);
        box = newContainer(&stage, 100, 60);
        box->x = 600;
        box->y = 100;
        newCircle(box.get(), 0, 0, 50);
        hidden = newGroup(&stage);
        hidden->isVisible = false;
        hiddenDot = newCircle(hidden.get(), 400, 400, 5);
    }
    // Builds the frame and tells whether it would change what was shown; then shows it.
    bool frameDiffers() {
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        bool d = shown.differs(list);
        shown.record(list);
        return d;
    }
};

}  // namespace

namespace {

struct Change {
    const char* what;
    std::function<void(MiniScreen&)> change;
    bool differs;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"nothing", [](MiniScreen&) {}, false},
        {"a field set to the value it has",
         [](MiniScreen& s) {
             s.marker->x = 20;
             s.panel->alpha = 1;
         },
         false},
        {"a text set to the text it shows", [](MiniScreen& s) { s.label->setText("HDG 090"); }, false},
        {"a change inside a hidden group",
         [](MiniScreen& s) {
             s.hiddenDot->x += 30;
             s.hiddenDot->setFillColor({1, 0, 0, 1});
         },
         false},
        {"an object moved", [](MiniScreen& s) { s.marker->x += 0.5; }, true},
        {"a group turned", [](MiniScreen& s) { s.panel->rotation = 3; }, true},
        {"a group faded", [](MiniScreen& s) { s.panel->alpha = 0.5; }, true},
        {"an object hidden", [](MiniScreen& s) { s.marker->isVisible = false; }, true},
        {"a hidden group shown", [](MiniScreen& s) { s.hidden->isVisible = true; }, true},
        {"a new text", [](MiniScreen& s) { s.label->setText("HDG 091"); }, true},
        {"a new colour",
         [](MiniScreen& s) {
             s.marker->setFillColor({1, 0, 0, 1});
         },
         true},
        {"a trail that grew", [](MiniScreen& s) { s.trail->append(320, 300); }, true},
        {"stacking order",
         [](MiniScreen& s) {
             s.panel->toFront(s.marker.get());
             s.panel->toBack(s.marker.get());
         },
         true},
        {"a clip resized", [](MiniScreen& s) { s.box->clipWidth = 80; }, true},
        {"an object added", [](MiniScreen& s) { newRect(&s.app.stage(), 10, 10, 5, 5); }, true},
        {"an object removed", [](MiniScreen& s) { s.marker->removeSelf(); }, true},
        {"the window resized",
         [](MiniScreen& s) { s.app.runtime().setDisplay(Display::letterbox(1200, 960)); }, true},
    };
    return all;
}

}  // namespace

TEST(FrameSignature, DiffersExactlyWhenSomethingVisibleChanged) {
    for (const Change& c : changes()) {
        MiniScreen s;
        EXPECT_TRUE(s.frameDiffers()) << "the first frame is always drawn";
        EXPECT_FALSE(s.frameDiffers()) << "a frame like the last one";
        c.change(s);
        EXPECT_EQ(s.frameDiffers(), c.differs) << c.what;
        EXPECT_FALSE(s.frameDiffers()) << c.what << ", then nothing more";
    }
}

TEST(FrameSignature, ForgottenPictureIsDrawnAgain) {
    MiniScreen s;
    s.frameDiffers();
    s.shown.reset();
    EXPECT_TRUE(s.frameDiffers());
}

// Drawn in parts, as the software window draws: after every change the window shows what drawing
// the whole frame shows, and nothing is drawn when nothing changed.
TEST(PartialFrames, EachChangeDrawnInPartsLooksAsDrawnWhole) {
    for (const Change& c : changes()) {
        MiniScreen s;
        render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
        testing_support::SoftwareWindow window(s.list.width, s.list.height);
        ASSERT_TRUE(window.ok());
        window.draw(s.list);
        c.change(s);
        render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
        if (s.list.width != 1500) continue;  // a resized window is drawn whole (its surface is new)
        const auto damage = window.draw(s.list);
        EXPECT_EQ(!damage.empty(), c.differs) << c.what;
        const auto diff = window.against(s.list);
        EXPECT_EQ(diff.pixels, 0u) << c.what << ": " << diff.describe();
    }
    // A small change redraws a small part.
    MiniScreen s;
    render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
    testing_support::SoftwareWindow window(s.list.width, s.list.height);
    window.draw(s.list);
    s.marker->x += 3;
    render::buildDrawList(s.app.stage(), s.app.runtime().display(), s.list);
    int64_t area = 0;
    for (const auto& r : window.draw(s.list)) area += int64_t(r.w) * r.h;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 1500 * 960 / 100);
}

// A long translucent trail across the screen that grows by a point each frame is redrawn around its
// end only, and still looks as drawn whole (also where it crosses itself).
TEST(PartialFrames, AGrowingTrailIsRedrawnAroundItsEnd) {
    TestApp app;
    std::vector<Point> pts;
    for (int i = 0; i <= 200; ++i) pts.push_back({20 + i * 3.5, 240 + 180 * std::sin(i * 0.11)});
    auto trail = newLine(&app.stage(), pts);
    trail->setStrokeWidth(5);
    trail->setStrokeColor({1, 1, 1, 0.6f});
    render::DrawList list;
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    testing_support::SoftwareWindow window(list.width, list.height);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    for (int i = 0; i < 40; ++i) {
        // Turning back across the line it drew, a point a frame (a straight leg would be redrawn from
        // its last joint, which moves with each point).
        const double a = i * 0.08;
        trail->append(720 + 100 * std::sin(a) - 100 * a, 60 + 100 * (1 - std::cos(a)) + 3 * i);
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        int64_t area = 0;
        for (const auto& r : window.draw(list)) area += int64_t(r.w) * r.h;
        EXPECT_GT(area, 0) << "point " << i;
        EXPECT_LT(area, 1500 * 960 / 50) << "point " << i << ": the whole trail was drawn again";
    }
    const auto diff = window.against(list);
    EXPECT_EQ(diff.pixels, 0u) << diff.describe();
}

// Two groups swap places in drawing order; their squares overlap where neither backing lies, so the
// overlap shows the other square on top afterwards although each group's own pair is unchanged.
TEST(PartialFrames, GroupsSwappedInDrawingOrderAreDrawnAgainWhereTheyOverlap) {
    TestApp app;
    Group& stage = app.stage();
    auto first = newGroup(&stage), second = newGroup(&stage);
    newRect(first.get(), 10, 10, 100, 20)->setFillColor({1, 0, 0, 1});
    newRect(first.get(), 200, 200, 60, 60)->setFillColor({0, 1, 0, 1});
    newRect(second.get(), 10, 300, 100, 20)->setFillColor({0, 0, 1, 1});
    newRect(second.get(), 230, 230, 60, 60)->setFillColor({1, 1, 0, 1});
    render::DrawList list;
    render::buildDrawList(stage, app.runtime().display(), list);
    testing_support::SoftwareWindow window(list.width, list.height);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    stage.toBack(second.get());
    render::buildDrawList(stage, app.runtime().display(), list);
    EXPECT_FALSE(window.draw(list).empty());
    const auto diff = window.against(list);
    EXPECT_EQ(diff.pixels, 0u) << diff.describe();
}

// What SDL's software renderer is given in its place: flat colours as rows of whole pixels (each
// pixel once where triangles meet, twice where two translucent shapes overlap, no hole in a disc
// made of a fan), and upright pictures copied texel for texel.
TEST(SoftwareRenderer, FlatColoursCoverWholePixelsAndPicturesCopyTexelForTexel) {
    auto mesh = [](std::vector<std::array<float, 2>> pts, std::vector<uint32_t> idx, uint8_t alpha) {
        auto m = std::make_shared<render::Mesh>();
        for (auto& p : pts) {
            render::Vertex v;
            v.x = p[0];
            v.y = p[1];
            v.r = 255;
            v.g = v.b = 0;
            v.a = alpha;
            m->vertices.push_back(v);
        }
        m->indices = std::move(idx);
        return m;
    };
    auto square = [&](float x, float y, float w, uint8_t alpha) {
        return mesh({{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}}, {0, 1, 2, 0, 2, 3}, alpha);
    };
    render::DrawList list;
    list.width = 400;
    list.height = 300;
    auto add = [&](render::MeshPtr m, render::TexturePtr tex = nullptr, float alpha = 1) {
        render::DrawCmd c;
        c.mesh = std::move(m);
        c.clip = {0, 0, 400, 300};
        c.texture = std::move(tex);
        c.alpha = alpha;
        list.add(std::move(c));
    };
    add(square(10, 10, 10, 255));   // pixels 10 to 19
    add(square(40, 10, 20, 128));   // two triangles, blended once
    add(square(100, 10, 20, 128));  // two squares overlapping on 110..119
    add(square(110, 10, 20, 128));
    std::vector<std::array<float, 2>> rim;
    std::vector<uint32_t> fan;
    for (int i = 0; i < 96; ++i) {
        double a = 2 * M_PI * i / 96;
        rim.push_back({float(250 + 40 * std::cos(a)), float(200 + 40 * std::sin(a))});
        if (i >= 2) fan.insert(fan.end(), {0, uint32_t(i - 1), uint32_t(i)});
    }
    add(mesh(rim, fan, 255));
    auto tex = std::make_shared<render::Texture>();
    tex->width = tex->height = 4;
    for (int i = 0; i < 16; ++i)
        tex->rgba.insert(tex->rgba.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), 77, 255});
    auto quad = std::make_shared<render::Mesh>();
    render::texturedQuad(*quad, Bounds::of(300, 20, 304, 24), 0, 0, 1, 1, {1, 1, 1, 1});
    add(quad, tex);
    auto faded = std::make_shared<render::Mesh>(*quad);
    add(faded, tex, 0.5f);
    list.commands.back().transform.ty = 10;

    platform::Pixels out;
    ASSERT_TRUE(platform::renderToPixels(list, out));
    auto red = [&](int x, int y) { return int(out.rgba[(size_t(y) * 400 + size_t(x)) * 4]); };
    auto px = [&](int x, int y) {
        const uint8_t* p = &out.rgba[(size_t(y) * 400 + size_t(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(red(i, 15), 255) << i;
        EXPECT_EQ(red(15, i), 255) << i;
    }
    EXPECT_EQ(red(9, 15), 0);
    EXPECT_EQ(red(20, 15), 0);
    EXPECT_EQ(red(15, 20), 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 40; x < 60; ++x)
            ASSERT_NEAR(red(x, y), 128, 2) << x << "," << y << ": the diagonal blended twice or not at all";
    EXPECT_NEAR(red(105, 15), 128, 2);
    EXPECT_NEAR(red(115, 15), 192, 2);
    EXPECT_NEAR(red(125, 15), 128, 2);
    int holes = 0;
    for (int y = 160; y < 240; ++y)
        for (int x = 210; x < 290; ++x) {
            double d = std::hypot(x + 0.5 - 250, y + 0.5 - 200);
            if (d < 39 && red(x, y) != 255) ++holes;
            if (d > 41) {
                EXPECT_EQ(red(x, y), 0) << x << "," << y;
            }
        }
    EXPECT_EQ(holes, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(px(300 + i % 4, 20 + i / 4), (std::array<int, 3>{i * 16, 255 - i * 16, 77}))
            << "texel " << i;
        EXPECT_NEAR(px(300 + i % 4, 30 + i / 4)[1], (255 - i * 16) / 2, 2) << "faded texel " << i;
    }
}

// Geometry no screen should make (not a number, infinite, astronomically far, a sliver thinner than
// a millionth of a pixel, a picture a texel wide) is drawn or left out without touching memory
// outside the target, in parts and whole.
TEST(SoftwareRenderer, BrokenGeometryIsLeftOutSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 6>> triangles = {{nan, 10, 50, 10, 50, 50},
                                                         {inf, -inf, 50, 10, 50, 50},
                                                         {1e30f, 1e30f, -1e30f, 5, 3, -1e30f},
                                                         {10, 10, 300, 10.000001f, 10, 10.000002f},
                                                         {-5000, -5000, 5000, -5000, 0, 5000},
                                                         {399.9f, 299.9f, 420, 299.9f, 399.9f, 320}};
    auto thin = std::make_shared<render::Texture>();
    thin->width = 1;
    thin->height = 3;
    thin->rgba.assign(12, 200);
    render::DrawList list;
    list.width = 400;
    list.height = 300;
    for (bool textured : {false, true})
        for (const auto& t : triangles) {
            auto m = std::make_shared<render::Mesh>();
            for (int k = 0; k < 3; ++k) {
                render::Vertex v;
                v.x = t[size_t(2 * k)];
                v.y = t[size_t(2 * k + 1)];
                v.u = float(k) / 2;
                v.v = float(k % 2);
                v.a = uint8_t(k == 0 ? 255 : 100);
                m->vertices.push_back(v);
            }
            m->indices = {0, 1, 2};
            render::DrawCmd c;
            c.mesh = m;
            c.clip = {0, 0, 400, 300};
            if (textured) c.texture = thin;
            list.add(std::move(c));
        }
    platform::Pixels out;
    ASSERT_TRUE(platform::renderToPixels(list, out));
    testing_support::SoftwareWindow window(400, 300);
    ASSERT_TRUE(window.ok());
    window.draw(list);
    list.commands.front().transform.tx = 3;
    window.draw(list);
    EXPECT_EQ(window.against(list).pixels, 0u);
}

TEST(FrameSchedule, RuntimeSaysWhenFramesMustRunAndWhenTheNextTimerIsDue) {
    TestApp app;
    Runtime& rt = app.runtime();
    EXPECT_FALSE(rt.wantsFrames());
    EXPECT_TRUE(std::isinf(rt.nextTimerDue()));

    // A timer: no frames needed until it is due.
    app.wait(100);
    auto fired = std::make_shared<int>(0);
    TimerHandle t = rt.performWithDelay(500, [fired] { ++*fired; });
    EXPECT_FALSE(rt.wantsFrames());
    EXPECT_NEAR(rt.nextTimerDue(), rt.now() + 500, 1e-9);
    rt.step(rt.nextTimerDue());
    EXPECT_EQ(*fired, 1);
    EXPECT_TRUE(std::isinf(rt.nextTimerDue()));
    (void)t;

    // A transition wants frames until it is over.
    auto dot = newCircle(&app.stage(), 10, 10, 5);
    TransitionParams slide;
    slide.time = 200;
    slide.x = 100;
    rt.to(dot, slide);
    EXPECT_TRUE(rt.wantsFrames());
    app.wait(250);
    EXPECT_FALSE(rt.wantsFrames());

    // A per-frame listener wants frames while its owner lives.
    auto owner = std::make_shared<int>(0);
    rt.addEnterFrameListener([](const FrameEvent&) {}, owner);
    EXPECT_TRUE(rt.wantsFrames());
    owner.reset();
    EXPECT_FALSE(rt.wantsFrames());

    // Input handled after a sleep starts what it starts at the time it happens.
    rt.setClock(rt.now() + 5000);
    double at = rt.now();
    slide.time = 1000;
    slide.x = 200;
    rt.to(dot, slide);
    rt.step(at + 500);
    EXPECT_NEAR(dot->x, 150, 1e-6) << "halfway after half the time, not finished at once";
}

namespace {

// A turn flown as the trainer flies it: one point per frame a tenth of a unit apart.
std::vector<Point> denseTurn(size_t n, double radius) {
    std::vector<Point> pts;
    for (size_t i = 0; i < n; ++i) {
        double a = double(i) * 0.0844 / radius;
        pts.push_back({375 + radius * std::sin(a), 240 - radius * std::cos(a)});
    }
    return pts;
}

render::Mesh buildPolyline(const std::vector<Point>& pts, double fringe, double tolerance) {
    render::Mesh m;
    render::PolylineBuilder b;
    b.begin(m, 5, {0.9f, 0.9f, 1, 0.55f}, fringe, tolerance);
    for (Point p : pts) b.add(m, p);
    return m;
}

// How much of the stroke's full opacity the mesh gives at q (0 outside every triangle).
double coverage(const render::Mesh& m, Point q, uint8_t solidAlpha) {
    double best = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const render::Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c = m.vertices[m.indices[i + 2]];
        double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::abs(d) < 1e-12) continue;
        double l1 = ((b.y - c.y) * (q.x - c.x) + (c.x - b.x) * (q.y - c.y)) / d;
        double l2 = ((c.y - a.y) * (q.x - c.x) + (a.x - c.x) * (q.y - c.y)) / d;
        double l3 = 1 - l1 - l2;
        if (l1 < -1e-9 || l2 < -1e-9 || l3 < -1e-9) continue;
        best = std::max(best, (l1 * a.a + l2 * b.a + l3 * c.a) / solidAlpha);
    }
    return best;
}

}  // namespace

TEST(DensePolyline, KeepsTheJointsItsShapeNeedsAndStaysWithinAQuarterPixel) {
    const double ppu = 2, fringe = 1 / ppu, tol = 0.25 * fringe, width = 5;
    for (double radius : {40.0, 100.0}) {
        // Five sixths of a circle at one point per frame (no part drawn twice).
        std::vector<Point> pts = denseTurn(size_t(radius * 5.2 / 0.0844), radius);
        render::Mesh every = buildPolyline(pts, fringe, 0);
        render::Mesh thin = buildPolyline(pts, fringe, tol);
        EXPECT_LT(thin.vertices.size() * 20, every.vertices.size()) << "radius " << radius;
        uint8_t solid = 0;
        for (const auto& v : every.vertices) solid = std::max(solid, v.a);
        // Across the true track at every tenth point: solid out to the edge less the fringe and the
        // tolerance, nothing (less than one level of opacity) beyond the fringe and the tolerance.
        for (size_t i = 40; i + 40 < pts.size(); i += 10) {
            const Point c{375, 240};
            double nx = (pts[i].x - c.x) / radius, ny = (pts[i].y - c.y) / radius;
            for (double side : {-1.0, 1.0}) {
                double in = (width - fringe) / 2 - tol - 1e-3, out = (width + fringe) / 2 + tol + 1e-3;
                Point inner{pts[i].x + side * nx * in, pts[i].y + side * ny * in};
                Point outer{pts[i].x + side * nx * out, pts[i].y + side * ny * out};
                EXPECT_GE(coverage(thin, inner, solid), 0.99) << "radius " << radius << " point " << i;
                EXPECT_LT(coverage(thin, outer, solid), 0.01) << "radius " << radius << " point " << i;
            }
        }
    }
}
TEST(DensePolyline, GrowingPointByPointGivesTheMeshBuiltAtOnce) {
    TestApp app;
    std::vector<Point> pts = denseTurn(2000, 40);
    // A straight stretch, a reversal and a repeated point among the turns.
    for (int i = 1; i <= 200; ++i) pts.push_back({pts.back().x + 0.0844, pts.back().y});
    for (int i = 1; i <= 50; ++i) pts.push_back({pts.back().x - 0.0844, pts.back().y});
    pts.push_back(pts.back());
    auto grown = newLine(&app.stage(), {pts[0], pts[1]});
    render::DrawList list;
    for (size_t i = 2; i < pts.size(); ++i) {
        grown->append(pts[i]);
        if (i % 7 == 0) render::buildDrawList(app.stage(), app.runtime().display(), list);
    }
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    ASSERT_EQ(list.commands.size(), 1u);
    const render::Mesh grownMesh = *list.commands[0].mesh;

    grown->removeSelf();
    newLine(&app.stage(), pts);
    render::buildDrawList(app.stage(), app.runtime().display(), list);
    ASSERT_EQ(list.commands.size(), 1u);
    const render::Mesh& once = *list.commands[0].mesh;
    ASSERT_EQ(grownMesh.vertices.size(), once.vertices.size());
    ASSERT_EQ(grownMesh.indices, once.indices);
    for (size_t i = 0; i < once.vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(grownMesh.vertices[i].x, once.vertices[i].x) << i;
        EXPECT_FLOAT_EQ(grownMesh.vertices[i].y, once.vertices[i].y) << i;
    }
}

TEST(WindowBackend, LetsUploadedImagePixelsGoAndReadsThemAgain) {
    TestApp app;
    fs::path dir = fs::temp_directory_path() / ("skelmir-frames-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::Pixels src;
    src.width = 8;
    src.height = 4;
    for (int i = 0; i < 32; ++i)
        src.rgba.insert(src.rgba.end(), {uint8_t(i % 8 < 4 ? 255 : 0), 0, uint8_t(i % 8 < 4 ? 0 : 255), 255});
    ASSERT_TRUE(platform::writePNG(dir / "halves.png", src));
    render::ImageCache::instance().clear();
    auto img = newImage(&app.stage(), (dir / "halves.png").string(), 80, 40);
    img->x = 200;
    img->y = 100;
    auto toned = newImage(&app.stage(), (dir / "halves.png").string(), 80, 40);
    toned->x = 400;
    toned->y = 100;
    toned->setTwoTone({0, 0.5f, 0, 1});

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1500, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto pixelAt = [&](double cx, double cy) {
        Point p = app.runtime().display().toPixels(cx, cy);
        const uint8_t* q = static_cast<uint8_t*>(surface->pixels) + int(p.y) * surface->pitch + int(p.x) * 4;
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    {
        platform::SdlRenderBackend backend(renderer, true);
        render::DrawList list;
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        backend.render(list);
        const auto& entry = render::ImageCache::instance().get((dir / "halves.png").string(), "@2x");
        EXPECT_FALSE(entry.texture->hasPixels()) << "the renderer holds the only copy";
        EXPECT_EQ(pixelAt(180, 100), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixelAt(220, 100), (std::array<int, 3>{0, 0, 255}));
        auto toneLeft = pixelAt(380, 100);

        // The renderer lost its textures: the next frame reads the file again and looks the same.
        backend.forgetTextures();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        backend.render(list);
        EXPECT_EQ(pixelAt(180, 100), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixelAt(220, 100), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixelAt(380, 100), toneLeft);
    }
    // A backend that keeps nothing of its own (screenshots) still gets the pixels.
    platform::Pixels shot;
    ASSERT_TRUE(platform::renderRuntimeToPixels(app.runtime(), shot));
    const uint8_t* p = &shot.rgba[(size_t(200) * 1500 + 360) * 4];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    render::ImageCache::instance().clear();
    fs::remove_all(dir);
}

TEST(ReadAhead, PicturesReadInTheBackgroundAreTheOnesDrawn) {
    TestApp app;
    fs::path dir = fs::temp_directory_path() / ("skelmir-readahead-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto solid = [&](const char* name, uint8_t r, uint8_t g, uint8_t b) {
        platform::Pixels px;
        px.width = px.height = 4;
        for (int i = 0; i < 16; ++i) px.rgba.insert(px.rgba.end(), {r, g, b, 255});
        EXPECT_TRUE(platform::writePNG(dir / name, px));
        return (dir / name).string();
    };
    std::string red = solid("red.png", 255, 0, 0), blue = solid("blue.png", 0, 0, 255);
    render::ImageCache::instance().clear();
    const char* missing = "images/noSuchPicture.png";
    std::pair<std::string, double> shown[] = {{red, 100}, {blue, 200}, {missing, 300}};
    for (auto& [path, x] : shown) {
        auto img = newImage(&app.stage(), path, 40, 40);
        img->x = x;
        img->y = 100;
    }
    render::startReadingImages(app.stage(), app.runtime().display());
    platform::Pixels frame;
    ASSERT_TRUE(platform::renderRuntimeToPixels(app.runtime(), frame));
    auto at = [&](double cx, double cy) {
        Point p = app.runtime().display().toPixels(cx, cy);
        const uint8_t* q = &frame.rgba[(size_t(p.y) * frame.width + size_t(p.x)) * 4];
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    EXPECT_EQ(at(100, 100), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(200, 100), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(300, 100), (std::array<int, 3>{255, 0, 255}))
        << "a missing picture still shows the placeholder";
    render::ImageCache::instance().clear();
    fs::remove_all(dir);
}

// A screen left behind lets its pictures go by time, not by frames drawn: within five seconds of the
// last frame that held them, also when no frame is drawn at all (a still screen), while the pictures
// of the frame on screen stay however long it is shown.
TEST(TexturesLetGo, PicturesOfAScreenLeftBehindGoWithinFiveSecondsByTime) {
    TestApp app;
    auto picture = [](uint8_t red) {
        auto t = std::make_shared<render::Texture>();
        t->width = t->height = 4;
        for (int i = 0; i < 16; ++i) t->rgba.insert(t->rgba.end(), {red, 0, 0, 255});
        return t;
    };
    auto left = picture(255), shown = picture(0);
    auto listOf = [&](const render::TexturePtr& t) {
        render::DrawList list;
        list.width = 200;
        list.height = 100;
        render::DrawCmd cmd;
        auto mesh = std::make_shared<render::Mesh>();
        render::texturedQuad(*mesh, {0, 0, 4, 4}, 0, 0, 1, 1, {1, 1, 1, 1});
        cmd.mesh = mesh;
        cmd.texture = t;
        cmd.clip = {0, 0, 200, 100};
        list.add(std::move(cmd));
        return list;
    };
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        platform::SdlRenderBackend backend(renderer, false, surface);
        const auto first = listOf(left), second = listOf(shown);
        backend.render(first, nullptr, 0);
        EXPECT_EQ(backend.textureCount(), 1u);
        // The new screen: one frame, then nothing changes (no frame drawn for a long while).
        backend.render(second, nullptr, 100);
        EXPECT_EQ(backend.textureCount(), 2u);
        const double due = backend.nextReleaseDue();
        EXPECT_GT(due, 100);
        EXPECT_LE(due, 5100) << "the loop must wake within five seconds of leaving";
        backend.releaseUnused(1000);
        EXPECT_EQ(backend.textureCount(), 2u) << "a second after leaving the old pictures may stay";
        backend.releaseUnused(due);
        EXPECT_EQ(backend.textureCount(), 1u) << "the left screen's picture goes";
        // The one on screen stays, even after minutes without a frame.
        backend.releaseUnused(600000);
        EXPECT_EQ(backend.textureCount(), 1u);
        EXPECT_TRUE(std::isinf(backend.nextReleaseDue()));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A trail broken into many pieces is drawn from one mesh for the pieces that no longer grow, so
// that a frame costs the same however many there are, and looks exactly as the pieces drawn one by
// one, also after a piece is moved, recoloured, hidden or removed, or a new one starts.
TEST(SettledLines, APiecedTrailDrawsAsOneAndLooksAsDrawnPieceByPiece) {
    TestApp app;
    auto trail = [&](bool asOne) {
        auto g = newGroup(&app.stage());
        g->drawSettledLinesAsOne = asOne;
        g->x = 20;
        for (int i = 0; i < 40; ++i) {
            std::vector<Point> pts;
            for (int k = 0; k < 30; ++k)
                pts.push_back(
                    {30 + 16.0 * i + 3 * std::sin(k * 0.7), 40 + 12.0 * k + 9 * std::cos(i + k * 0.3)});
            auto l = newLine(g.get(), pts);
            l->setStrokeWidth(5);
            l->setStrokeColor({0.9f, 0.9f, 0.9f, 0.5f});
        }
        return g;
    };
    auto merged = trail(true), single = trail(false);
    auto draw = [&](Group& shown, render::DrawList& list) {
        merged->isVisible = &shown == merged.get();
        single->isVisible = &shown == single.get();
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        platform::Pixels px;
        EXPECT_TRUE(platform::renderToPixels(list, px));
        return px.rgba;
    };
    auto newPiece = [](Group& g) {
        auto l = newLine(&g, {{100, 100}, {300, 120}, {320, 300}});
        l->setStrokeWidth(5);
        l->setStrokeColor({0.9f, 0.9f, 0.9f, 0.5f});
    };
    struct Change {
        const char* what;
        std::function<void(Group&)> apply;
        bool stillOne;  // every settled piece still drawn in one command
    } changes[] = {
        {"as built", [](Group&) {}, true},
        {"a piece recoloured",
         [](Group& g) {
             static_cast<Line*>(g.child(5))->setStrokeColor({1, 0, 0, 1});
         },
         true},
        {"a piece hidden", [](Group& g) { g.child(8)->isVisible = false; }, true},
        {"a piece removed", [](Group& g) { g.removeAt(10); }, true},
        {"the last piece grows",
         [](Group& g) { static_cast<Line*>(g.child(g.numChildren() - 1))->append(700, 400); }, true},
        {"a new piece starts", newPiece, true},
        {"the group moved", [](Group& g) { g.y = 15; }, true},
        // From the moved piece on the pieces are drawn one by one again, as they are.
        {"a piece moved", [](Group& g) { g.child(3)->x = 7; }, false},
        {"the hidden piece shown again", [](Group& g) { g.child(8)->isVisible = true; }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*merged);
        c.apply(*single);
        render::DrawList one, each;
        const auto a = draw(*merged, one), b = draw(*single, each);
        EXPECT_EQ(a, b) << "the same picture";
        if (c.stillOne) {
            EXPECT_LE(one.commands.size(), 2u) << "the settled pieces and the growing one";
        }
        EXPECT_GE(each.commands.size(), 38u);
    }
}
