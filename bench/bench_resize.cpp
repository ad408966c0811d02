// Memory of a window dragged through many sizes: the VOR/NDB trainer drawn as the software window
// draws it at 200 distinct window sizes (a window edge dragged by hand), then back at 1500 x 960 for
// ten seconds. Reports the resident memory at the start, after the 200 sizes and after coming back
// (`startMB`, `after200MB`, `backMB`, `backVsStart` as a ratio), the glyph atlases and the textures
// the backend holds at the end. The time is what the whole walk costs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "BenchApp.h"
#include "engine/Runtime.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace {

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Window {
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    engine::render::DrawList list;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::SdlRenderBackend> backend;
    double now = 0;

    Window() {
        runtime = bench::startApp(platform, "scenes.LateralNavScene", 1000);
        // Room for the largest size; each frame draws only its own part.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 2900, 1900, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) backend = std::make_unique<platform::SdlRenderBackend>(renderer, true, surface);
        resize(1500, 960);
    }
    ~Window() {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // As the window's platform does on a new size: the display, the screen told, a frame drawn.
    void resize(int w, int h) {
        runtime->setDisplay(engine::Display::letterbox(w, h));
        runtime->injectSystem("displayResized");
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        now += 1000.0 / 60;
        runtime->advance(1000.0 / 60);
        engine::render::buildDrawList(runtime->stage(), runtime->display(), list);
        backend->render(list, nullptr, now);
        SDL_RenderFlush(renderer);
    }
};

void BM_TwoHundredWindowSizes(benchmark::State& state) {
    // As the app does: large blocks get pages of their own, so what is freed goes back.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    double start = 0, after = 0, back = 0;
    size_t atlases = 0, textures = 0;
    for (auto _ : state) {
        Window w;
        if (!w.backend) {
            state.SkipWithError("no software renderer");
            return;
        }
        for (int i = 0; i < 60; ++i) w.frame();
        malloc_trim(0);
        start = residentMB();
        for (int i = 0; i < 200; ++i) {
            // Widths from 800 to 2790 pixels, heights of several shapes: every size a new one.
            const int width = 800 + 10 * i, height = 500 + (i * 37) % 1300;
            w.resize(width, height);
        }
        malloc_trim(0);
        after = residentMB();
        w.resize(1500, 960);
        for (int i = 0; i < 600; ++i) w.frame();
        malloc_trim(0);
        back = residentMB();
        atlases = engine::render::FontLibrary::instance().atlasCount();
        textures = w.backend->textureCount();
    }
    state.counters["startMB"] = start;
    state.counters["after200MB"] = after;
    state.counters["backMB"] = back;
    state.counters["backVsStart"] = back / start;
    state.counters["atlases"] = double(atlases);
    state.counters["textures"] = double(textures);
}
BENCHMARK(BM_TwoHundredWindowSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
