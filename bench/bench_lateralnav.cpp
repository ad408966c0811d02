// A frame of the VOR/NDB trainer while flying: the tick (move, both displays, both DME labels, the
// contrail point, the viewport following) and the frame's draw list, with an hour's contrail
// (216,000 points: 60 minutes at 60 frames a second) against none. The rendered variant also submits
// the frame to SDL's software renderer and rasterises it, with one backend kept for the whole run as
// a window keeps it (textures uploaded once). The ratio of the two rendered runs is what an hour of
// flight adds to a frame; the window variant draws each frame only where it differs from the last, as
// the software window does. The busiest frame adds what else the screen can have going at once: the top
// menu bar open and a quick message always fading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "BenchApp.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/MapArea.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "globals.h"
#include "main.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlRenderBackend.h"
#include "scenes/LateralNavScene.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct Trainer {
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<app::LateralNavScene> scene;
    engine::render::DrawList list;
    double now = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::SdlRenderBackend> backend;
    bool busy = false;
    bool window = false;
    engine::render::FrameSignature shown;
    int frames = 0;

    explicit Trainer(size_t contrailPoints, bool tightLoops = false, bool busiest = false) : busy(busiest) {
        runtime = bench::startApp(platform, "scenes.LateralNavScene", 100);
        now = runtime->now();
        scene = std::dynamic_pointer_cast<app::LateralNavScene>(
            runtime->scenes().sceneObject("scenes.LateralNavScene"));
        if (!scene || !scene->parts()) return;
        // A rate-one turn: the aircraft circles near the map's centre however long the run is. Without
        // a trail the contrail is off, so none builds up during the run.
        scene->setDriverField("showContrail", contrailPoints > 0);
        scene->setDriverField("turnRate", 1);
        scene->setDriverField("isFlying", true);
        if (tightLoops)
            prefillTightLoops(contrailPoints);
        else
            prefill(contrailPoints);
        if (busy) {
            scene->showTopBar(true);
            runtime->advance(400);  // the bar's slide is over; the controls have faded in
            now = runtime->now();
        }
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1500, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) backend = std::make_unique<platform::SdlRenderBackend>(renderer, true, surface);
        frame(backend !=
              nullptr);  // the trail's first tessellation and the uploads are not what a frame costs
    }

    ~Trainer() {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    // An hour flown as the trainer flies, at about 120 kt (one point per frame, 0.084 units apart):
    // straight legs of 20 to 90 seconds and turns of 30 to 270 degrees at the turn buttons' rates
    // (half to two and a half times standard rate, 3 degrees a second each), always turning back
    // towards the middle before the map's edge.
    void prefill(size_t n) {
        auto& map = *scene->parts()->mapArea;
        const double w = map.bg->width(), h = map.bg->height();
        const double step = 0.0844, perFrameStdRate = engine::toRadians(3.0) / 60;
        double x = w / 2, y = h / 2, heading = 0;
        uint32_t seed = 12345;
        auto rnd = [&seed](int lo, int hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
        };
        size_t legLeft = 0, turnLeft = 0;
        double turnPerFrame = 0;
        for (size_t i = 0; i < n; ++i) {
            if (turnLeft > 0) {
                heading += turnPerFrame;
                --turnLeft;
            } else if (legLeft > 0) {
                --legLeft;
            } else {
                // A new turn, then a new leg; near the edge the turn is at least towards the middle.
                double rate = 0.5 * rnd(1, 5) * perFrameStdRate;
                double toMiddle = std::atan2(w / 2 - x, -(h / 2 - y)) - heading;
                toMiddle = std::remainder(toMiddle, 2 * engine::kPi);
                bool nearEdge = x < 120 || y < 120 || x > w - 120 || y > h - 120;
                double turn = nearEdge ? std::abs(toMiddle) : engine::toRadians(rnd(30, 270));
                double sign = nearEdge ? (toMiddle < 0 ? -1 : 1) : (rnd(0, 1) ? 1 : -1);
                turnPerFrame = sign * rate;
                turnLeft = size_t(turn / rate);
                legLeft = size_t(60 * rnd(20, 90));
                if (nearEdge) legLeft = std::min<size_t>(legLeft, 60 * 30);
            }
            x += step * std::sin(heading);
            y -= step * std::cos(heading);
            x = std::clamp(x, 40.0, w - 40);
            y = std::clamp(y, 40.0, h - 40);
            map.contrail->addPoint(x, y);
        }
    }

    // A stress case no pilot flies: the heading swings by up to 3 degrees a frame, so the hour is a
    // tangle of loops a few units across, drawn over and over the same part of the map.
    void prefillTightLoops(size_t n) {
        auto& map = *scene->parts()->mapArea;
        const double w = map.bg->width(), h = map.bg->height();
        double x = w / 2, y = h / 2, heading = 0;
        for (size_t i = 0; i < n; ++i) {
            heading += 0.05 * std::sin(double(i) * 0.0007);
            x += 0.0844 * std::sin(heading);
            y -= 0.0844 * std::cos(heading);
            x = std::clamp(x, 40.0, w - 40);
            y = std::clamp(y, 40.0, h - 40);
            map.contrail->addPoint(x, y);
        }
    }

    void frame(bool rasterise = false) {
        // A new message before the last one has faded out (1 s): one is always on screen, fading.
        if (busy && frames++ % 50 == 0) {
            app::QuickMessageOptions o;
            o.x = 255;
            o.y = 240;
            auto* view = dynamic_cast<engine::Group*>(runtime->stage().findByName("LateralNavScene"));
            app::DisplayQuickMessage(view, "Contrail ON", o);
        }
        now += kFrameMs;
        runtime->step(now);
        engine::render::buildDrawList(runtime->stage(), runtime->display(), list);
        benchmark::DoNotOptimize(list.commands.data());
        if (rasterise && backend) {
            if (window) {
                // As the window draws: only where the frame differs from the one before.
                const auto damage = shown.damage(list);
                if (!damage.empty()) backend->render(list, &damage);
                shown.record(list);
            } else {
                backend->render(list);
            }
            SDL_RenderFlush(renderer);
            benchmark::DoNotOptimize(surface->pixels);
        }
    }

    size_t trailPoints() const {
        size_t n = 0;
        for (const auto& l : scene->parts()->mapArea->contrail->polylines()) n += l->numPoints();
        return n;
    }
};

void run(benchmark::State& state, bool rasterise, bool busiest = false, bool window = false) {
    Trainer t(size_t(state.range(0)), state.range(1) != 0, busiest);
    t.window = window;
    if (!t.scene || !t.scene->parts()) {
        state.SkipWithError("the trainer did not open");
        return;
    }
    if (rasterise && !t.backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) t.frame(rasterise);
    state.counters["trailPoints"] = double(t.trailPoints());
    state.counters["vertices"] = double(t.list.totalVertices());
}

}  // namespace

static void BM_LateralNavFlyingFrame(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_LateralNavFlyingFrame)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Args({216000, 1})
    ->Unit(benchmark::kMicrosecond);

static void BM_LateralNavFlyingFrameRasterised(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_LateralNavFlyingFrameRasterised)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Args({216000, 1})
    ->Unit(benchmark::kMillisecond);

// The same as the software window draws it: each frame only where it differs from the last.
static void BM_LateralNavFlyingFrameWindow(benchmark::State& state) { run(state, true, false, true); }
BENCHMARK(BM_LateralNavFlyingFrameWindow)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Args({216000, 1})
    ->Unit(benchmark::kMillisecond);

// Flying, turning, the contrail, a quick message fading and the top menu bar open.
static void BM_LateralNavBusiestFrame(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_LateralNavBusiestFrame)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Unit(benchmark::kMicrosecond);

static void BM_LateralNavBusiestFrameRasterised(benchmark::State& state) { run(state, true, true); }
BENCHMARK(BM_LateralNavBusiestFrameRasterised)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Unit(benchmark::kMillisecond);

// The busiest frame as the software window draws it, only where it differs from the last.
static void BM_LateralNavBusiestFrameWindow(benchmark::State& state) { run(state, true, true, true); }
BENCHMARK(BM_LateralNavBusiestFrameWindow)
    ->ArgNames({"contrail", "tight"})
    ->Args({0, 0})
    ->Args({216000, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
