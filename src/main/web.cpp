// The app in a browser: the web platform on the page's canvas, a runtime letterboxed onto it, the
// app's start-up; from then on the platform asks the browser for a frame whenever something can
// change, and none while the screen is still.
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/globals.h"
#include "app/main.h"
#include "driver/Dump.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/web/WebPlatform.h"

namespace {

std::unique_ptr<platform::WebPlatform> gPlatform;
std::unique_ptr<engine::Runtime> gRuntime;

// clang-format off
EM_JS(void, skelmir_first_frame, (), {
    Module.skelmirFirstFrame = performance.now();
    var s = document.getElementById("starting");
    if (s) s.remove();
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

// The app stopped on an error it did not handle: said in the console and on the page (instead of
// a bare number from the runtime), and the frame loop ends.
// clang-format off
EM_JS(void, skelmir_stopped, (const char* what), {
    var text = UTF8ToString(what);
    console.error("skelmir: " + text);
    var m = document.getElementById("failure");
    if (m) { m.textContent = "The trainer stopped: " + text + ". Reload the page to start again."; m.style.display = "flex"; }
});
// clang-format on

void stopped(const char* where, const std::exception* e) {
    std::string what = std::string(where) + ": " + (e ? e->what() : "an unknown error");
    skelmir_stopped(what.c_str());
}

}  // namespace

// What a test (or a curious developer in the console) can ask the running app, one line each:
// "scene", "dump [NAME]", "bounds NAME", "settings", "display" (the display's measures, the frames
// drawn and whether what was started has come to its end), "frames" (run and drawn so far),
// "pixels" (the frame drawn again and read back: its size and mean colour) and "goto SCENE
// [PARAMS]" (opens a screen at once, with its parameters as a JSON object); the answer is JSON (or
// "ok"), or "error: why".
extern "C" EMSCRIPTEN_KEEPALIVE const char* skelmir_query(const char* command) {
    static std::string answer;
    std::string cmd = command ? command : "";
    std::string word = cmd.substr(0, cmd.find(' '));
    std::string arg = word.size() < cmd.size() ? cmd.substr(word.size() + 1) : "";
    auto line = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (!gRuntime)
        answer = "error: the app has not started";
    else if (word == "scene")
        answer = line(gRuntime->scenes().currentName());
    else if (word == "dump") {
        engine::DisplayObject* o = arg.empty() || gRuntime->stage().name == arg
                                       ? &gRuntime->stage()
                                       : gRuntime->stage().findByName(arg);
        answer = o ? line(driver::dumpObject(*o)) : "error: no object named " + arg;
    } else if (word == "settings") {
        std::ifstream in(gPlatform->documentsDirectory() / app::kSettingsFile, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        answer = in ? ss.str() : "null";
    } else if (word == "display") {
        const engine::Display& d = gRuntime->display();
        answer = line({{"pixelWidth", d.pixelWidth},
                       {"pixelHeight", d.pixelHeight},
                       {"pixelsPerUnit", d.pixelsPerUnit},
                       {"screenOriginX", d.screenOriginX},
                       {"screenOriginY", d.screenOriginY},
                       {"windowOriginX", d.windowOriginX},
                       {"windowOriginY", d.windowOriginY},
                       {"safeLeft", d.safeLeft},
                       {"safeTop", d.safeTop},
                       {"safeRight", d.safeRight},
                       {"safeBottom", d.safeBottom},
                       {"platform", gPlatform->platformName()},
                       {"actualContentWidth", d.actualContentWidth},
                       {"actualContentHeight", d.actualContentHeight},
                       {"imageSuffix", d.imageSuffix()},
                       {"frames", gPlatform->framesDrawn()},
                       {"settled", gRuntime->isSettled()}});
    } else if (word == "pixels") {
        platform::Pixels px;
        if (!gPlatform->captureScreen(px) || px.rgba.empty()) {
            answer = "error: the frame cannot be read";
        } else {
            double sum[3] = {0, 0, 0};
            for (size_t i = 0; i + 3 < px.rgba.size(); i += 4)
                for (int c = 0; c < 3; ++c) sum[c] += px.rgba[i + size_t(c)];
            double n = double(px.rgba.size() / 4);
            answer = line(
                {{"width", px.width}, {"height", px.height}, {"mean", {sum[0] / n, sum[1] / n, sum[2] / n}}});
        }
    } else if (word == "goto") {
        std::string name = arg.substr(0, arg.find(' '));
        std::string rest = name.size() < arg.size() ? arg.substr(name.size() + 1) : "";
        engine::SceneOptions options;
        options.time = 0;
        if (!rest.empty()) {
            auto params = nlohmann::json::parse(rest, nullptr, false);
            if (params.is_discarded() || !params.is_object()) {
                answer = "error: the parameters are not a JSON object";
                return answer.c_str();
            }
            options.params = params;
        }
        if (!gRuntime->scenes().hasScene(name))
            answer = "error: no screen named " + name;
        else
            answer =
                gRuntime->scenes().gotoScene(name, options) ? "ok" : "error: a change of screen is running";
    } else if (word == "bounds") {
        // Where an object lies on the screen, content units: what a finger must hit.
        engine::DisplayObject* o = gRuntime->stage().findByName(arg);
        if (!o) {
            answer = "error: no object named " + arg;
        } else {
            engine::Bounds b = o->contentBounds();
            answer = line({{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}});
        }
    } else if (word == "frames") {
        // Frames run (the clock stepped) and drawn so far: a still screen adds to neither.
        answer = line({{"run", gPlatform->framesRun()}, {"drawn", gPlatform->framesDrawn()}});
    } else {
        answer = "error: unknown query " + word;
    }
    // A new screen is drawn with the next frame; the other queries only look.
    if (word == "goto") gPlatform->wake();
    return answer.c_str();
}

int main() {
    try {
        gPlatform = std::make_unique<platform::WebPlatform>();
        if (!gPlatform->ok()) return 1;
        gPlatform->setFrameHandlers([] { skelmir_first_frame(); },
                                    [](const std::string& what) { skelmir_stopped(what.c_str()); });
        gRuntime = std::make_unique<engine::Runtime>(gPlatform.get(), gPlatform->currentDisplay());
        app::start(*gRuntime);
        gRuntime->injectSystem("applicationStart");
        gPlatform->attach(gRuntime.get());
    } catch (const std::exception& e) {
        stopped("start", &e);
        return 1;
    } catch (...) {
        stopped("start", nullptr);
        return 1;
    }
    // The runtime and the platform live on past main: the browser calls back for each frame asked.
    return 0;
}
