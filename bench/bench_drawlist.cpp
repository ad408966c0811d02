// Cost of building a frame's draw list: a screen-sized scene of ~300 objects with text, and a
// contrail that grows by one point per frame, long against short.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/main.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlRenderBackend.h"

using namespace engine;

namespace {

struct Fixture {
    platform::HeadlessPlatform platform;
    Runtime runtime{&platform, Display::letterbox(1500, 960)};
    render::DrawList list;
};

// A scene like a trainer screen: panels, buttons with labels, instrument marks, needles, labels.
void buildScene(Group& stage, std::vector<TextPtr>& labels, std::vector<DisplayObject*>& movers) {
    newRect(&stage, 375, 240, 900, 600)->setFillColor({0.2f, 0.4f, 0.2f, 1});
    for (int i = 0; i < 40; ++i) {
        auto btn = newGroup(&stage);
        btn->x = 40 + (i % 10) * 75;
        btn->y = 30 + (i / 10) * 50;
        auto bg = newRoundedRect(btn.get(), 0, 0, 70, 40, 5);
        bg->setFillColor({0.1f, 0.4f, 0.9f, 1});
        bg->setStrokeColor({1, 1, 1, 1});
        bg->setStrokeWidth(2);
        labels.push_back(newText(btn.get(), "Btn " + std::to_string(i), 0, 0, "system", 16));
    }
    for (int d = 0; d < 2; ++d) {
        auto dial = newGroup(&stage);
        dial->x = 200 + 350 * d;
        dial->y = 360;
        newCircle(dial.get(), 0, 0, 100)->setFillColor({0.05f, 0.05f, 0.05f, 1});
        for (int k = 0; k < 36; ++k) {
            double a = toRadians(k * 10);
            double r0 = k % 3 ? 88 : 80;
            auto tick = newLine(
                dial.get(), {{r0 * std::sin(a), -r0 * std::cos(a)}, {96 * std::sin(a), -96 * std::cos(a)}});
            tick->setStrokeWidth(k % 3 ? 1 : 2);
        }
        for (int k = 0; k < 12; ++k) {
            double a = toRadians(k * 30);
            auto t =
                newText(dial.get(), std::to_string(k * 3), 68 * std::sin(a), -68 * std::cos(a), "system", 12);
            t->rotation = k * 30;
            labels.push_back(t);
        }
        auto needle = newPolygon(dial.get(), 0, 0, {{-4, 0}, {0, -85}, {4, 0}});
        needle->setFillColor({1, 0.8f, 0, 1});
        movers.push_back(dial.get());
    }
    for (int i = 0; i < 80; ++i) {
        auto c = newCircle(&stage, 20 + (i * 37) % 720, 250 + (i * 53) % 220, 3 + i % 5);
        c->setFillColor({1, 0, 0, 0.8f});
        if (i % 4 == 0) movers.push_back(c.get());
    }
    for (int i = 0; i < 30; ++i)
        labels.push_back(newText(&stage, "DME " + std::to_string(i * 1.5) + " NM", 60 + (i % 6) * 120,
                                 440 + (i / 6) * 8, "LCDMono", 10));
}

}  // namespace

static void BM_SceneOf300Objects(benchmark::State& state) {
    Fixture f;
    std::vector<TextPtr> labels;
    std::vector<DisplayObject*> movers;
    buildScene(f.runtime.stage(), labels, movers);
    render::buildDrawList(f.runtime.stage(), f.runtime.display(), f.list);
    size_t objects = f.list.commands.size();
    int frame = 0;
    for (auto _ : state) {
        // What a trainer frame changes: a few objects move or turn, two labels get new text.
        ++frame;
        for (DisplayObject* m : movers) m->rotation += 0.5;
        labels[size_t(frame) % labels.size()]->setText("HDG " + std::to_string(frame % 360));
        labels[size_t(frame * 7) % labels.size()]->setText(std::to_string(frame));
        render::buildDrawList(f.runtime.stage(), f.runtime.display(), f.list);
        benchmark::DoNotOptimize(f.list.commands.data());
    }
    state.counters["commands"] = double(objects);
    state.counters["vertices"] = double(f.list.totalVertices());
}
BENCHMARK(BM_SceneOf300Objects)->Unit(benchmark::kMicrosecond);

// A meandering trail that stays on the map and keeps turning (so most points stay joints).
static Point trailPoint(size_t i) {
    double t = double(i);
    return {375 + 340 * std::sin(t * 0.0105) * std::cos(t * 0.00031), 240 + 220 * std::sin(t * 0.0137 + 1)};
}

static void BM_GrowingTrail(benchmark::State& state) {
    Fixture f;
    size_t n = size_t(state.range(0));
    std::vector<Point> pts(n);
    for (size_t i = 0; i < n; ++i) pts[i] = trailPoint(i);
    auto trail = newLine(&f.runtime.stage(), pts);
    trail->setStrokeWidth(2);
    trail->setStrokeColor({1, 1, 1, 0.8f});
    render::buildDrawList(f.runtime.stage(), f.runtime.display(), f.list);  // the trail as it is so far
    size_t next = n;
    for (auto _ : state) {
        // Start over now and then, so that the trail keeps the length measured.
        if (next - n == 2000) {
            state.PauseTiming();
            // Room to grow, as a trail that has grown by doubling has (a reallocation every
            // restart would be this loop's artefact, not a frame's cost).
            std::vector<Point> again;
            again.reserve(n + 4096);
            again.assign(pts.begin(), pts.end());
            trail->setPoints(std::move(again));
            render::buildDrawList(f.runtime.stage(), f.runtime.display(), f.list);
            next = n;
            state.ResumeTiming();
        }
        trail->append(trailPoint(next++));
        render::buildDrawList(f.runtime.stage(), f.runtime.display(), f.list);
        benchmark::DoNotOptimize(f.list.commands.data());
    }
    state.counters["points"] = double(trail->numPoints());
    state.counters["vertices"] = double(f.list.totalVertices());
}
BENCHMARK(BM_GrowingTrail)->Arg(1000)->Arg(216000)->Unit(benchmark::kNanosecond);

// A screenshot of the main menu at 1500x960 on the software renderer (the driver's screenshot).
static void BM_SoftwareScreenshotOfTheMenu(benchmark::State& state) {
    Fixture f;
    f.platform.setRuntime(&f.runtime);
    app::start(f.runtime);
    f.runtime.advance(1000);
    platform::Pixels px;
    for (auto _ : state) {
        platform::renderRuntimeToPixels(f.runtime, px);
        benchmark::DoNotOptimize(px.rgba.data());
    }
}
BENCHMARK(BM_SoftwareScreenshotOfTheMenu)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
