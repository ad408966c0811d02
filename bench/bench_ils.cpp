// A frame of the ILS trainer while flying: the tick (move in three dimensions, the ILS display, the DME
// label, two contrail points, the window following the aircraft) and the frame's draw list, with an
// hour's contrail in each view (216,000 points each: 60 minutes at 60 frames a second) against none.
// The rendered variant also rasterises the frame on the headless backend.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "BenchApp.h"
#include "UIComponents/Airplane.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/PanableWorld.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "globals.h"
#include "main.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/ILSScene.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct Trainer {
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<app::ILSScene> scene;
    engine::render::DrawList list;
    engine::render::RenderStats stats;
    double now = 0;

    explicit Trainer(size_t contrailPoints) {
        runtime = bench::startApp(platform, "scenes.ILSScene", 100);
        now = runtime->now();
        scene = std::dynamic_pointer_cast<app::ILSScene>(runtime->scenes().sceneObject("scenes.ILSScene"));
        if (!scene || !scene->parts()) return;
        // A rate-one turn with a slow climb and descent in turn: the aircraft circles west of the
        // runway however long the run is. Without a trail the contrail is off, so none builds up.
        scene->setDriverField("applyWind", false);
        scene->setDriverField("showContrail", contrailPoints > 0);
        scene->setDriverField("turnRate", 1);
        scene->setDriverField("isFlying", true);
        prefill(contrailPoints);
        frame();  // the trails' first tessellation is not what a frame costs
    }

    // An hour of meandering flight at about 120 kt in both views: one point per frame, 0.34 units
    // apart, kept inside the world.
    void prefill(size_t n) {
        auto& world = *scene->parts()->world;
        const double W = world.worldWidth(), h = world.screenHeight() / 2;
        double x = W / 2 - 200, y = h / 2, z = h / 2, heading = 90;
        for (size_t i = 0; i < n; ++i) {
            heading += 0.05 * std::sin(double(i) * 0.0007);
            x += 0.3376 * std::sin(heading * 0.0174533);
            y -= 0.3376 * std::cos(heading * 0.0174533);
            z += 0.02 * std::sin(double(i) * 0.001);
            x = std::fmod(x + W, W);
            y = std::clamp(y, 40.0, h - 40);
            z = std::clamp(z, 40.0, h - 40);
            world.mapArea->contrail->addPoint(x, y);
            world.profileArea->contrail->addPoint(x, z);
        }
    }

    void frame(bool rasterise = false) {
        now += kFrameMs;
        runtime->step(now);
        if (rasterise) {
            platform::Pixels px;
            platform.render(*runtime, px);
            benchmark::DoNotOptimize(px.rgba.data());
        } else {
            engine::render::buildDrawList(runtime->stage(), runtime->display(), list, &stats);
            benchmark::DoNotOptimize(list.commands.data());
        }
    }

    static size_t points(const app::ContrailLayer& layer) {
        size_t n = 0;
        for (const auto& l : layer.polylines()) n += l->numPoints();
        return n;
    }
};

void run(benchmark::State& state, bool rasterise) {
    Trainer t(size_t(state.range(0)));
    if (!t.scene || !t.scene->parts()) {
        state.SkipWithError("the trainer did not open");
        return;
    }
    for (auto _ : state) t.frame(rasterise);
    const auto& world = *t.scene->parts()->world;
    state.counters["planPoints"] = double(Trainer::points(*world.mapArea->contrail));
    state.counters["profilePoints"] = double(Trainer::points(*world.profileArea->contrail));
    state.counters["polylines"] =
        double(world.mapArea->contrail->polylines().size() + world.profileArea->contrail->polylines().size());
    state.counters["objectsWalked"] = double(t.stats.visited);
    if (!rasterise) state.counters["vertices"] = double(t.list.totalVertices());
}

}  // namespace

static void BM_ILSFlyingFrame(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_ILSFlyingFrame)->ArgName("contrail")->Arg(0)->Arg(216000)->Unit(benchmark::kMicrosecond);

static void BM_ILSFlyingFrameRasterised(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_ILSFlyingFrameRasterised)
    ->ArgName("contrail")
    ->Arg(0)
    ->Arg(216000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
