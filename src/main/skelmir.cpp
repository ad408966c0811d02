// The desktop app: the SDL window platform, a runtime letterboxed onto the window, the app's
// start-up, then one frame per vsync: events, the frame tick, drawing.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/main.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/sdl/SdlPlatform.h"

int main(int, char**) {
    platform::SdlPlatform platform;
    if (!platform.ok()) {
        std::fprintf(stderr, "skelmir: %s\n", platform.failure().c_str());
        return 1;
    }
    engine::Runtime runtime(&platform, platform.currentDisplay());
    platform.attach(&runtime);
    app::start(runtime);
    runtime.injectSystem("applicationStart");

    const double frameMs = 1000.0 / 60.0;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    auto now = [&] { return double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(freq); };
    double lastFrame = now();
    while (platform.pumpEvents()) {
        double t = now();
        runtime.step(t);
        platform.renderFrame(t);
        // Vsync paces the loop; where the screen refreshes faster or vsync is missing, hold 60 fps.
        double spent = now() - lastFrame;
        if (spent < frameMs - 0.5) SDL_Delay(Uint32(std::max(0.0, frameMs - spent - 0.25)));
        lastFrame = now();
    }
    return 0;
}
