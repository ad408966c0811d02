// A frame of the VOR/NDB trainer while flying: the tick (move, both displays, both DME labels, the
// contrail point, the viewport following) and the frame's draw list, with an hour's contrail
// (216,000 points: 60 minutes at 60 frames a second) against none. The rendered variant also
// rasterises the frame on the headless backend. The busiest frame adds what else the screen can have
// going at once: the top menu bar open and a quick message always fading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "globals.h"
#include "main.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LateralNavScene.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/MapArea.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct Trainer {
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<app::LateralNavScene> scene;
    engine::render::DrawList list;
    double now = 0;

    bool busy = false;
    int frames = 0;

    explicit Trainer(size_t contrailPoints, bool busiest = false) : busy(busiest) {
        runtime = std::make_unique<engine::Runtime>(&platform, engine::Display::letterbox(1500, 960));
        platform.setRuntime(runtime.get());
        app::settings() = engine::store::Table::object();
        engine::store::setDirectory(platform.documentsDirectory());
        app::start(*runtime);
        engine::setPrintEnabled(false);
        runtime->scenes().gotoScene("scenes.LateralNavScene");
        runtime->advance(100);
        now = runtime->now();
        scene = std::dynamic_pointer_cast<app::LateralNavScene>(runtime->scenes().sceneObject("scenes.LateralNavScene"));
        if (!scene || !scene->parts()) return;
        // A rate-one turn: the aircraft circles near the map's centre however long the run is. Without
        // a trail the contrail is off, so none builds up during the run.
        scene->setDriverField("showContrail", contrailPoints > 0);
        scene->setDriverField("turnRate", 1);
        scene->setDriverField("isFlying", true);
        prefill(contrailPoints);
        if (busy) {
            scene->showTopBar(true);
            runtime->advance(400);  // the bar's slide is over; the controls have faded in
            now = runtime->now();
        }
        frame();  // the trail's first tessellation is not what a frame costs
    }

    // An hour of meandering flight at about 120 kt: one point per frame, 0.084 units apart.
    void prefill(size_t n) {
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
        if (rasterise) {
            platform::Pixels px;
            platform.render(*runtime, px);
            benchmark::DoNotOptimize(px.rgba.data());
        } else {
            engine::render::buildDrawList(runtime->stage(), runtime->display(), list);
            benchmark::DoNotOptimize(list.commands.data());
        }
    }

    size_t trailPoints() const {
        size_t n = 0;
        for (const auto& l : scene->parts()->mapArea->contrail->polylines()) n += l->numPoints();
        return n;
    }
};

void run(benchmark::State& state, bool rasterise, bool busiest = false) {
    Trainer t(size_t(state.range(0)), busiest);
    if (!t.scene || !t.scene->parts()) {
        state.SkipWithError("the trainer did not open");
        return;
    }
    for (auto _ : state) t.frame(rasterise);
    state.counters["trailPoints"] = double(t.trailPoints());
    if (!rasterise) state.counters["vertices"] = double(t.list.totalVertices());
}

}  // namespace

static void BM_LateralNavFlyingFrame(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_LateralNavFlyingFrame)->ArgName("contrail")->Arg(0)->Arg(216000)->Unit(benchmark::kMicrosecond);

static void BM_LateralNavFlyingFrameRasterised(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_LateralNavFlyingFrameRasterised)->ArgName("contrail")->Arg(0)->Arg(216000)->Unit(benchmark::kMillisecond);

// Flying, turning, the contrail, a quick message fading and the top menu bar open.
static void BM_LateralNavBusiestFrame(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_LateralNavBusiestFrame)->ArgName("contrail")->Arg(0)->Arg(216000)->Unit(benchmark::kMicrosecond);

static void BM_LateralNavBusiestFrameRasterised(benchmark::State& state) { run(state, true, true); }
BENCHMARK(BM_LateralNavBusiestFrameRasterised)->ArgName("contrail")->Arg(0)->Arg(216000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
