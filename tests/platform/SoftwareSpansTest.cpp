// The software window's pixel loops for turned pictures and soft edges against the plain loops they
// replace: row by row over pictures with clear, translucent and opaque texels, tints and fades, rows
// that run off the picture's edges, and colour ramps; then whole screens (the VOR/NDB trainer turning
// with its cards, the ILS trainer, the menu) drawn both ways. Each channel may differ by one level at
// most (in practice they are the same).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "TestApp.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/SdlRenderBackend.h"
#include "platform/sdl/SoftwareSpans.h"

using namespace engine;
namespace spans = platform::spans;
using testing_support::TestApp;

namespace {

// The largest difference of any colour channel between two rows of 0xAARRGGBB pixels.
int largestDifference(const uint32_t* a, const uint32_t* b, size_t n) {
    int worst = 0;
    for (size_t i = 0; i < n; ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
    return worst;
}

}  // namespace

TEST(SoftwareSpans, TurnedPictureRowsMatchThePlainLoop) {
    std::mt19937 rng(7);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct Picture {
        int w, h;
    } pictures[] = {{1, 1}, {2, 3}, {37, 23}, {128, 128}};
    for (const Picture& pic : pictures) {
        // Texels: a disc of opaque and translucent colour on clear, as a card is drawn.
        std::vector<uint32_t> texels(size_t(pic.w) * size_t(pic.h));
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                const int dx = 2 * x - pic.w, dy = 2 * y - pic.h;
                const bool inside = dx * dx + dy * dy < pic.w * pic.h;
                const uint32_t alpha = !inside ? 0 : pick(0, 3) == 0 ? uint32_t(pick(1, 254)) : 255;
                texels[size_t(y) * size_t(pic.w) + size_t(x)] = alpha << 24 | uint32_t(pick(0, 0xffffff));
            }
        for (int run = 0; run < 400; ++run) {
            SCOPED_TRACE(std::to_string(pic.w) + "x" + std::to_string(pic.h) + " run " + std::to_string(run));
            const uint8_t r = pick(0, 1) ? 255 : uint8_t(pick(0, 255)),
                          g = r == 255 ? 255 : uint8_t(pick(0, 255)),
                          b = r == 255 ? 255 : uint8_t(pick(0, 255));
            const uint8_t fades[] = {255, 38, 128, 0, uint8_t(pick(1, 254))};
            const spans::Tint tint(r, g, b, fades[run % 5]);
            // Turned at any angle and scale, starting anywhere, also off the picture.
            const double angle = pick(0, 3599) / 10.0 * M_PI / 180, scale = pick(50, 200) / 100.0;
            const int64_t du = std::llround(std::cos(angle) / scale * 65536),
                          dv = std::llround(std::sin(angle) / scale * 65536);
            const spans::PictureRow row{reinterpret_cast<const uint8_t*>(texels.data()),
                                        pic.w * 4,
                                        pic.w,
                                        pic.h,
                                        int64_t(pick(-4 * 65536, (pic.w + 4) * 65536)),
                                        int64_t(pick(-4 * 65536, (pic.h + 4) * 65536)),
                                        du,
                                        dv};
            const int x0 = pick(0, 5), x1 = x0 + pick(0, 300);
            std::vector<uint32_t> plain(size_t(x1) + 1), fast, pairs;
            for (auto& px : plain) px = uint32_t(pick(0, 255)) << 24 | uint32_t(pick(0, 0xffffff));
            fast = pairs = plain;
            spans::pictureRowReference(row, tint, plain.data(), x0, x1);
            // The widest loop this processor has, and the two-at-a-time one that others fall back on.
            spans::pictureRow(row, tint, fast.data(), x0, x1);
            spans::pictureRowTwoAtATime(row, tint, pairs.data(), x0, x1);
            ASSERT_LE(largestDifference(plain.data(), fast.data(), plain.size()), 1);
            ASSERT_LE(largestDifference(plain.data(), pairs.data(), plain.size()), 1);
        }
    }
}

TEST(SoftwareSpans, SoftEdgeRowsMatchThePlainLoop) {
    std::mt19937 rng(11);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int run = 0; run < 4000; ++run) {
        SCOPED_TRACE(run);
        // Colours from 0 to 255 (and a little beyond, where a pixel centre lies past a vertex) across
        // one to a few hundred pixels; now and then a ramp steep enough to need the plain loop.
        const int length = pick(1, 300);
        int64_t q[4], step[4];
        for (int k = 0; k < 4; ++k) {
            const int64_t from = int64_t(pick(-4, 259)) * 65536 + pick(0, 65535),
                          to = int64_t(pick(-4, 259)) * 65536 + pick(0, 65535);
            step[k] = (to - from) / length;
            q[k] = from;
            if (run % 97 == 0) step[k] = int64_t(pick(-1000, 1000)) << 24;
        }
        const int x0 = pick(0, 3);
        std::vector<uint32_t> plain(size_t(x0 + length)), fast;
        for (auto& px : plain) px = uint32_t(pick(0, 255)) << 24 | uint32_t(pick(0, 0xffffff));
        fast = plain;
        spans::shadedRowReference(q, step, plain.data(), x0, x0 + length);
        spans::shadedRow(q, step, fast.data(), x0, x0 + length);
        ASSERT_LE(largestDifference(plain.data(), fast.data(), plain.size()), 1);
    }
}

// A layer's row laid over the frame: clear, translucent and opaque layer pixels (their colour
// never above their alpha, as drawing makes them), in rows of every length around the four at a time.
TEST(SoftwareSpans, LayerRowsMatchThePlainLoop) {
    std::mt19937 rng(11);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int run = 0; run < 2000; ++run) {
        const int n = pick(0, 19);
        std::vector<uint32_t> layer(static_cast<size_t>(n)), plain(static_cast<size_t>(n)), fast;
        for (int i = 0; i < n; ++i) {
            const int kind = pick(0, 3);
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : uint32_t(pick(1, 254));
            uint32_t p = a << 24;
            for (int shift : {0, 8, 16}) p |= uint32_t(pick(0, int(a))) << shift;
            layer[size_t(i)] = p;
            plain[size_t(i)] = 0xff000000u | uint32_t(pick(0, 0xffffff));
        }
        fast = plain;
        spans::layerRowReference(layer.data(), plain.data(), n);
        spans::layerRow(layer.data(), fast.data(), n);
        ASSERT_EQ(plain, fast) << "run " << run;
    }
}

// Whole screens drawn with the pixel loops in use and with the plain ones.
TEST(SoftwareSpans, ScreensLookTheSameDrawnEitherWay) {
    struct Case {
        const char* name;
        const char* scene;
        bool fly;
    } cases[] = {
        {"menu", nullptr, false},
        {"VOR/NDB trainer in a turn", "scenes.LateralNavScene", true},
        {"ILS trainer flying", "scenes.ILSScene", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        app.startApp();
        if (c.scene) {
            app.runtime().scenes().gotoScene(c.scene);
            app.wait(700);
            auto scene = app.runtime().scenes().sceneObject(c.scene);
            ASSERT_TRUE(scene);
            if (c.fly) {
                scene->setDriverField("showContrail", true);
                scene->setDriverField("turnRate", 1);
                scene->setDriverField("isFlying", true);
                // Headings that are no multiple of anything the cards are drawn at.
                app.wait(4321);
            }
        }
        app.wait(100);
        render::DrawList list;
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        std::vector<uint32_t> pixels[2];
        for (int reference = 0; reference < 2; ++reference) {
            SDL_Surface* surface =
                SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(surface, nullptr);
            SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
            ASSERT_NE(renderer, nullptr);
            {
                platform::SdlRenderBackend backend(renderer, false, surface);
                backend.drawWithReferenceSpans(reference == 1);
                backend.render(list);
                SDL_RenderFlush(renderer);
            }
            for (int y = 0; y < surface->h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                                    y * surface->pitch);
                pixels[reference].insert(pixels[reference].end(), row, row + surface->w);
            }
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
        }
        ASSERT_EQ(pixels[0].size(), pixels[1].size());
        EXPECT_LE(largestDifference(pixels[0].data(), pixels[1].data(), pixels[0].size()), 1);
        size_t differing = 0;
        for (size_t i = 0; i < pixels[0].size(); ++i)
            differing += (pixels[0][i] & 0xffffff) != (pixels[1][i] & 0xffffff);
        EXPECT_LT(differing, pixels[0].size() / 1000) << "only a few pixels round differently";
    }
}

namespace {

// A software target with its own renderer and backend, as a window keeps them from frame to frame.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::SdlRenderBackend> backend;
    Target(int w, int h, bool reference) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) backend = std::make_unique<platform::SdlRenderBackend>(renderer, false, surface);
        if (backend) backend->drawWithReferenceSpans(reference);
    }
    ~Target() {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void draw(const render::DrawList& list, const std::vector<render::ClipRect>* damage = nullptr) {
        backend->render(list, damage);
        SDL_RenderFlush(renderer);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                                y * surface->pitch);
            out.insert(out.end(), row, row + surface->w);
        }
        return out;
    }
};

}  // namespace

// A long contrail is kept on a layer of its own and laid over each frame. Drawn as the window draws
// (frame after frame, only where each differs from the one before) while the trail grows, the map is
// dragged to another place and flight goes on, every frame shows what the plain loops show drawing it
// whole, without a layer.
TEST(SoftwareSpans, ATrailKeptOnALayerLooksAsDrawnDirectly) {
    // The ILS trainer's world follows the aircraft every frame: its trails are drawn directly.
    const struct {
        const char* scene;
        bool layered;
    } cases[] = {{"scenes.LateralNavScene", true}, {"scenes.ILSScene", false}};
    for (const auto& [scene, expectLayer] : cases) {
        SCOPED_TRACE(scene);
        TestApp app;
        app.startApp();
        app.runtime().scenes().gotoScene(scene);
        app.wait(700);
        auto trainer = app.runtime().scenes().sceneObject(scene);
        ASSERT_TRUE(trainer);
        trainer->setDriverField("showContrail", true);
        trainer->setDriverField("turnRate", 1);
        trainer->setDriverField("isFlying", true);
        app.wait(150000);
        render::DrawList list;
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        Target window(list.width, list.height, false);
        ASSERT_TRUE(window.backend);
        render::FrameSignature shown;
        size_t layered = 0;
        // Flight, a drag across the map (the view moves), then flight again.
        for (int frame = 0; frame < 12; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame == 5) app.drag(120, 420, 170, 380, 300);
            app.wait(frame % 3 == 0 ? 1000 : 17);
            render::buildDrawList(app.stage(), app.runtime().display(), list);
            const auto damage = shown.damage(list);
            window.draw(list, &damage);
            shown.record(list);
            layered = std::max(layered, window.backend->layerCount());
            Target whole(list.width, list.height, true);
            whole.draw(list);
            const auto a = window.pixels(), b = whole.pixels();
            ASSERT_EQ(a.size(), b.size());
            // A pixel that the trail's translucent triangles cover twice or more rounds after each
            // blend on the frame and in another order on the layer: there two levels apart at most.
            ASSERT_LE(largestDifference(a.data(), b.data(), a.size()), 2);
            size_t differing = 0;
            for (size_t i = 0; i < a.size(); ++i) differing += (a[i] & 0xffffff) != (b[i] & 0xffffff);
            // (some of the trail's own pixels, where its triangles overlap)
            EXPECT_LT(differing, a.size() / 250) << "only a few pixels round differently";
        }
        if (expectLayer) {
            EXPECT_GE(layered, 1u) << "the trail was drawn on a layer";
        }
    }
}
