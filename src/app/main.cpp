#include "main.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "config.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "globals.h"
#include "random.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/StartCodeEntry.h"
#include "screenshot.h"

namespace app {

namespace {

// The first three characters of the version string, read as a number; below 4.4 when unreadable.
bool androidWantsImmersive(const std::string& osVersion) {
    std::string head = osVersion.substr(0, 3);
    if (head.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(head.c_str(), &end);
    if (end == head.c_str() || *end != '\0') return false;
    return v >= 4.4;
}

}  // namespace

void installRelayoutOnResize(engine::Runtime& runtime) {
    // A desktop window dragged to a new shape: once it has settled for a moment, build the current
    // screen again so that it fills the new visible area instead of leaving bare margins.
    auto pending = std::make_shared<engine::TimerHandle>();
    runtime.addSystemListener([&runtime, pending](const engine::SystemEvent& e) {
        if (e.type != "displayResized") return;
        if (*pending) runtime.cancel(*pending);
        *pending = runtime.performWithDelay(250, [&runtime, pending] {
            *pending = engine::TimerHandle{};
            if (!runtime.scenes().reloadCurrent()) {
                // A change of screen is running: the next screen is built at the new size anyway.
                engine::print("display resized during a change of screen");
            }
        });
    });
}

void registerScenes(engine::Runtime& runtime) {
    auto& sm = runtime.scenes();
    sm.registerScene(kMainMenuScene, newMainMenuScene);
    sm.registerScene(kLateralNavScene, newLateralNavScene);
    sm.registerScene(kILSScene, newILSScene);
    sm.registerScene(kDMEScene, newDMEScene);
    sm.registerScene(kSettingsScene, newSettingsScene);
    sm.registerScene(kWebViewScene, newWebViewScene);
    sm.registerScene(kExerciseListScene, newExerciseListScene);
    sm.registerScene(kExerciseBriefScene, newExerciseBriefScene);
    sm.registerScene(kExerciseNavScene, newExerciseNavScene);
    sm.registerScene(kExerciseILSScene, newExerciseILSScene);
    sm.registerScene(kExerciseWhereScene, newExerciseWhereScene);
    sm.registerScene(kExerciseDebriefScene, newExerciseDebriefScene);
    sm.registerScene(kProgressScene, newProgressScene);
}

void start(engine::Runtime& runtime) {
    platform::Platform* p = runtime.platform();
    if (p) {
        p->setMultitouch(true);
        p->setStatusBarHidden(true);
    }
    random::seedFromClock();
    if (p) p->setAudioMixMode("ambient");
    // Diagnostics only where a developer can read them.
    engine::setPrintEnabled(p && p->isSimulator());
    if (p) {
        if (p->platformName() == "android") {
            p->setIdleTimer(false);
            p->setAndroidSystemUiVisibility(androidWantsImmersive(p->osVersion()) ? "immersiveSticky"
                                                                                  : "lowProfile");
            p->setWidgetTheme("widget_theme_android_holo_light");
        } else {
            p->setWidgetTheme("widget_theme_ios7");
        }
        engine::store::setDirectory(p->documentsDirectory());
    }
    runtime.scenes().setRemoveOnSceneChange(true);
    registerScenes(runtime);  // the panelRight / panelDown effects are built into the screen manager
    loadSettings();
    // The exercises' progress is read from this folder at its first use.
    forgetProgress();
    config::version = "3.4.1";
    runtime.setAccelerometerInterval(60);
    config::panelIsCompactView = true;

    // Closing the window, or the system suspending or ending the app, must not lose what the user set
    // up on the current screen: it writes what it would write when left.
    runtime.addSystemListener([&runtime](const engine::SystemEvent& e) {
        if (e.type == "applicationSuspend" || e.type == "applicationExit")
            runtime.scenes().saveCurrentState();
    });
    if (p && p->platformName() == "android") {
        runtime.addSystemListener([&runtime](const engine::SystemEvent& e) {
            if (e.type == "applicationExit" && runtime.platform()) runtime.platform()->requestExit();
        });
    }
    installScreenshotKey(runtime);
    installRelayoutOnResize(runtime);
    // A link to an exercise's start (the browser's address) opens its brief; otherwise the menu.
    if (!openStartOfLink(p ? p->launchQuery() : std::string())) runtime.scenes().gotoScene(kMainMenuScene);
}

}  // namespace app
