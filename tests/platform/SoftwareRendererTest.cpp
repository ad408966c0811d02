// What SDL's software renderer is given in place of its own filling: flat colours as rows of whole
// pixels, upright pictures copied texel for texel, and broken geometry left out safely.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "SoftwareWindow.h"
#include "engine/Platform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Tessellate.h"
#include "platform/sdl/SdlRenderBackend.h"

using namespace engine;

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
