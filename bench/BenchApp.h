#pragma once
// What the screen benchmarks share: the app's real start-up on a headless platform at 1500 x 960
// (fresh settings, diagnostics off), opened on one screen.
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "globals.h"
#include "main.h"
#include "platform/headless/HeadlessPlatform.h"

namespace bench {

inline std::unique_ptr<engine::Runtime> startApp(platform::HeadlessPlatform& platform, const char* screen,
                                                 double settleMs) {
    auto runtime = std::make_unique<engine::Runtime>(&platform, engine::Display::letterbox(1500, 960));
    platform.setRuntime(runtime.get());
    app::settings() = engine::store::Table::object();
    engine::store::setDirectory(platform.documentsDirectory());
    app::start(*runtime);
    engine::setPrintEnabled(false);
    if (screen) runtime->scenes().gotoScene(screen);
    runtime->advance(settleMs);
    return runtime;
}

}  // namespace bench
