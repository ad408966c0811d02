// The two costs of a turning frame on SDL's software renderer, each drawn with the pixel loops in use
// (`reference:0`) and with the plain loops they replaced (`reference:1`), in the same run:
// - turned pictures: three compass cards of 180 units at 2 pixels a unit, turned a little more each
//   frame, as the heading indicator and both navigation displays turn in a standard-rate turn;
// - soft edges: 400 translucent discs, rounded panels and thin lines, whose one-pixel fringes are
//   drawn as colour ramps (their flat interiors are filled as in any frame).
// Each iteration draws the whole 1500 x 960 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/DisplayObject.h"
#include "engine/Runtime.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace {

struct Frame {
    engine::Runtime runtime{nullptr, engine::Display::letterbox(1500, 960)};
    engine::render::DrawList list;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1500, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::unique_ptr<platform::SdlRenderBackend> backend;
    std::vector<engine::DisplayObject*> turning;

    explicit Frame(bool reference) {
        if (renderer) backend = std::make_unique<platform::SdlRenderBackend>(renderer, false, surface);
        if (backend) backend->drawWithReferenceSpans(reference);
    }
    ~Frame() {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void draw() {
        engine::render::buildDrawList(runtime.stage(), runtime.display(), list);
        backend->render(list);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
    }
};

void BM_TurnedPictures(benchmark::State& state) {
    Frame f(state.range(0) != 0);
    if (!f.backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (double x : {150.0, 375.0, 600.0}) {
        auto card = engine::newImage(&f.runtime.stage(), "images/compassCard.png", 180, 180);
        card->x = x;
        card->y = 240;
        f.turning.push_back(card.get());
    }
    double heading = 0;
    for (auto _ : state) {
        heading += 0.05;  // 3 degrees a second at 60 frames a second
        for (auto* card : f.turning) card->rotation = -heading;
        f.draw();
    }
}
BENCHMARK(BM_TurnedPictures)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SoftEdges(benchmark::State& state) {
    Frame f(state.range(0) != 0);
    if (!f.backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    auto group = engine::newGroup(&f.runtime.stage());
    uint32_t seed = 1;
    auto rnd = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int i = 0; i < 400; ++i) {
        const engine::Color c{rnd(0, 255) / 255.f, rnd(0, 255) / 255.f, rnd(0, 255) / 255.f,
                              rnd(30, 255) / 255.f};
        switch (i % 3) {
            case 0: {
                auto d = engine::newCircle(group.get(), rnd(0, 750), rnd(0, 480), rnd(3, 40));
                d->setFillColor(c);
                break;
            }
            case 1: {
                auto r = engine::newRoundedRect(group.get(), rnd(0, 750), rnd(0, 480), rnd(10, 120),
                                                rnd(10, 60), 5);
                r->setFillColor(c);
                r->setStrokeColor({1, 1, 1, 1});
                r->setStrokeWidth(1);
                break;
            }
            default: {
                auto l = engine::newLine(group.get(), {{double(rnd(0, 750)), double(rnd(0, 480))},
                                                       {double(rnd(0, 750)), double(rnd(0, 480))}});
                l->setStrokeColor(c);
                l->setStrokeWidth(rnd(1, 3));
                break;
            }
        }
    }
    for (auto _ : state) f.draw();
}
BENCHMARK(BM_SoftEdges)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
