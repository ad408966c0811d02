// Software rendering of the stage for the headless platform.
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"

namespace platform {

bool HeadlessPlatform::render(engine::Runtime& runtime, Pixels& out) {
    (void)runtime;
    (void)out;
    engine::print("screenshot: no software renderer is built yet");
    return false;
}

bool HeadlessPlatform::captureScreen(Pixels& out) {
    if (!runtime_) return false;
    return render(*runtime_, out);
}

}  // namespace platform
