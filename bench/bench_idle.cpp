// Ten seconds of frames on the idle main menu, as the window's loop runs them: the tick, the draw
// list and the comparison with the frame shown, and the software backend's drawing of any frame
// that differs. `framesDrawn` counts the frames drawn after the first (0: a still screen costs no
// drawing); the time is what the ten seconds cost when every frame is run (the window runs none,
// as the menu wants no frames). The idle VOR/NDB trainer, whose per-frame work runs but changes
// nothing, is measured the same way.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchApp.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/render/Renderer.h"
#include "globals.h"
#include "main.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace {

struct Window {
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    engine::render::DrawList list;
    engine::render::FrameSignature shown;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::SdlRenderBackend> backend;
    long long drawn = 0;

    explicit Window(const char* screen) {
        runtime = bench::startApp(platform, screen, 1000);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1500, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) backend = std::make_unique<platform::SdlRenderBackend>(renderer, true, surface);
        frame();
        drawn = 0;
    }
    ~Window() {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void frame() {
        runtime->advance(1000.0 / 60);
        engine::render::buildDrawList(runtime->stage(), runtime->display(), list);
        if (!shown.differs(list)) return;
        backend->render(list);
        SDL_RenderFlush(renderer);
        shown.record(list);
        ++drawn;
    }
};

void tenSeconds(benchmark::State& state, const char* screen) {
    Window w(screen);
    if (!w.backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    long long runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) w.frame();
        ++runs;
    }
    state.counters["framesDrawn"] = double(w.drawn);
    state.counters["framesRun"] = double(600 * runs);
    state.counters["wantsFrames"] = w.runtime->wantsFrames() ? 1 : 0;
}

}  // namespace

static void BM_IdleMainMenu10s(benchmark::State& state) { tenSeconds(state, nullptr); }
BENCHMARK(BM_IdleMainMenu10s)->Unit(benchmark::kMillisecond);

static void BM_IdleTrainer10s(benchmark::State& state) { tenSeconds(state, "scenes.LateralNavScene"); }
BENCHMARK(BM_IdleTrainer10s)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
