// Software rendering of the stage for the headless platform.
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace platform {

bool HeadlessPlatform::render(engine::Runtime& runtime, Pixels& out) {
    // The same draw list as the window, on SDL's software renderer.
    return renderRuntimeToPixels(runtime, out);
}

bool HeadlessPlatform::captureScreen(Pixels& out) {
    if (!runtime_) return false;
    return render(*runtime_, out);
}

}  // namespace platform
