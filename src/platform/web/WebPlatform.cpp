#include "platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "platform/web/WebViewDom.h"

// Browser pieces that html5.h does not cover.
// 1 when the browser took the address. With "noopener" window.open gives null even when the tab
// opened, so it is asked without it and the new tab's link back to this page is cut by hand.
// clang-format off
EM_JS(int, skelmir_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank");
    if (!w) {
        console.warn("openURL: the browser blocked the new tab");
        return 0;
    }
    try { w.opener = null; } catch (e) {}
    return 1;
});
// clang-format on

// clang-format off
EM_JS(char*, skelmir_user_agent, (), {
    var s = navigator.userAgent || "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// clang-format on

// Keeps the screen on while the trainer runs, where the browser has a wake lock.
// clang-format off
EM_JS(void, skelmir_wake_lock, (int on), {
    var M = Module;
    if (!on) {
        if (M.skelmirWake) { M.skelmirWake.release(); M.skelmirWake = null; }
        return;
    }
    if (navigator.wakeLock && navigator.wakeLock.request)
        navigator.wakeLock.request("screen").then(function(l) { M.skelmirWake = l; }).catch(function() {});
});
// clang-format on

// The browser's back button becomes the device's back key: one history entry of our own is kept
// on top, and each time it is popped the app hears "back" and the entry is pushed again. Once the
// app asks to end (back on the main menu), the entry is left popped and the page goes back for real.
// clang-format off
EM_JS(void, skelmir_install_history, (), {
    if (Module.skelmirHistory) return;
    Module.skelmirHistory = true;
    if (!history.state || !history.state.skelmir) history.pushState({ skelmir: true }, "");
    window.addEventListener("popstate", function(e) {
        if (Module.skelmirLeaving) return;
        Module._skelmir_back();
        if (Module.skelmirLeaving) history.back();
        else history.pushState({ skelmir: true }, "");
    });
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_leave, (), {
    Module.skelmirLeaving = true;
    // Past our own entry and the page itself, to wherever the user came from.
    history.go(history.state && history.state.skelmir ? -2 : -1);
    setTimeout(function() {
        // Still here: there was nowhere to go back to. The page stays, with its back working again.
        Module.skelmirLeaving = false;
        if (!history.state || !history.state.skelmir) history.pushState({ skelmir: true }, "");
    }, 1000);
});
// clang-format on

namespace platform {

namespace {

WebPlatform* gPlatform = nullptr;

engine::TouchPhase touchPhase(int eventType) {
    switch (eventType) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            return engine::TouchPhase::Began;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            return engine::TouchPhase::Moved;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            return engine::TouchPhase::Ended;
        default:
            return engine::TouchPhase::Cancelled;
    }
}

// Device pixels of the canvas per CSS pixel (the canvas fills the page).
double cssScale() {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    WebPlatform* p = currentWebPlatform();
    if (!p || cw <= 0) return emscripten_get_device_pixel_ratio();
    return p->pixelWidth() / cw;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p) return EM_FALSE;
    double s = cssScale();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        p->touch(touchPhase(type), t.identifier, t.targetX * s, t.targetY * s);
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p || e->button != 0) return EM_FALSE;
    double s = cssScale();
    engine::TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? engine::TouchPhase::Began
                               : type == EMSCRIPTEN_EVENT_MOUSEUP ? engine::TouchPhase::Ended
                                                                  : engine::TouchPhase::Moved;
    p->mouse(phase, e->targetX * s, e->targetY * s);
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p) return EM_FALSE;
    double s = cssScale();
    // One notch of a wheel is about 100 pixels or 3 lines; trackpads send fractions of that.
    double dy = e->deltaY;
    if (e->deltaMode == DOM_DELTA_LINE)
        dy *= 33;
    else if (e->deltaMode == DOM_DELTA_PAGE)
        dy *= 300;
    double steps = -dy / 100.0;
    if (steps != 0) p->wheel(e->mouse.targetX * s, e->mouse.targetY * s, steps);
    return EM_TRUE;
}

std::string keyName(const EmscriptenKeyboardEvent* e) {
    std::string k = e->key;
    if (k == "ArrowLeft") return "left";
    if (k == "ArrowRight") return "right";
    if (k == "ArrowUp") return "up";
    if (k == "ArrowDown") return "down";
    if (k == "Escape") return "escape";
    if (k == "Enter") return "enter";
    if (k == " ") return "space";
    if (k == "Backspace") return "deleteBack";
    if (k == "Tab") return "tab";
    if (k == "BrowserBack" || k == "GoBack") return "back";
    if (k == "ContextMenu") return "menu";
    for (char& ch : k) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return k;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p || e->repeat) return EM_FALSE;
    // Browser shortcuts (reload, zoom, developer tools) stay the browser's.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    std::string name = keyName(e);
    if (name.rfind("f", 0) == 0 && name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1])))
        return EM_FALSE;
    p->key(name, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return name == "tab" || name == "space" || name == "deleteBack" || name.size() > 1;
}

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p || !(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY))
        return EM_FALSE;
    p->motion(e->accelerationIncludingGravityX, e->accelerationIncludingGravityY,
              e->accelerationIncludingGravityZ, emscripten_get_now());
    return EM_FALSE;
}

EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent* e, void*) {
    WebPlatform* p = currentWebPlatform();
    if (!p) return EM_FALSE;
    switch (e->orientationIndex) {
        case EMSCRIPTEN_ORIENTATION_PORTRAIT_PRIMARY:
            p->orientation("portrait");
            break;
        case EMSCRIPTEN_ORIENTATION_PORTRAIT_SECONDARY:
            p->orientation("portraitUpsideDown");
            break;
        case EMSCRIPTEN_ORIENTATION_LANDSCAPE_PRIMARY:
            p->orientation("landscapeRight");
            break;
        case EMSCRIPTEN_ORIENTATION_LANDSCAPE_SECONDARY:
            p->orientation("landscapeLeft");
            break;
        default:
            break;
    }
    p->resized();
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (WebPlatform* p = currentWebPlatform()) p->resized();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    if (WebPlatform* p = currentWebPlatform()) p->contextLost();
    return EM_TRUE;  // asks the browser to give the context back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (WebPlatform* p = currentWebPlatform()) p->contextRestored();
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (WebPlatform* p = currentWebPlatform()) p->visibility(e->hidden);
    return EM_FALSE;
}

}  // namespace

WebPlatform* currentWebPlatform() { return gPlatform; }

WebPlatform::WebPlatform() {
    gPlatform = this;
    storage_.restore();
    backend_ = std::make_unique<WebGlBackend>("#canvas");
    if (!backend_->ok()) {
        engine::print("web: " + backend_->failure());
        // clang-format off
        EM_ASM({
            var m = document.getElementById("failure");
            if (m) { m.textContent = UTF8ToString($0); m.style.display = "flex"; }
        }, backend_->failure().c_str());
        // clang-format on
        backend_.reset();
    }
    updateSize();
}

WebPlatform::~WebPlatform() {
    storage_.sync();
    if (gPlatform == this) gPlatform = nullptr;
}

std::string WebPlatform::osVersion() const {
    char* ua = skelmir_user_agent();
    std::string s = ua ? ua : "";
    std::free(ua);
    // "Android 13" gives "13"; elsewhere the browser's own description is all there is.
    auto at = s.find("Android ");
    if (at != std::string::npos) {
        size_t start = at + 8, end = start;
        while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
        return s.substr(start, end - start);
    }
    return s;
}

bool WebPlatform::openURL(const std::string& url) {
    // Only web and mail addresses leave the page; anything else (javascript:, data:) is refused.
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    bool bad = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (bad || !(starts("http://") || starts("https://") || starts("mailto:"))) {
        engine::print("openURL: refusing \"" + url + "\"");
        return false;
    }
    return skelmir_open_tab(url.c_str()) != 0;
}

void WebPlatform::requestExit() {
    // A page cannot close itself: it goes back to where the user came from.
    exitRequested_ = true;
    skelmir_leave();
}

void WebPlatform::setIdleTimer(bool on) { skelmir_wake_lock(on ? 0 : 1); }

void WebPlatform::setAccelerometerInterval(double hz) { accelHz_ = std::clamp(hz, 1.0, 100.0); }

void WebPlatform::attach(engine::Runtime* runtime) {
    runtime_ = runtime;
    updateDisplay();
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouse);
    // Moves and releases are followed outside the canvas too, so a drag that leaves it still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);
    emscripten_set_orientationchange_callback(nullptr, EM_FALSE, onOrientation);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
    skelmir_install_history();
}

engine::Display WebPlatform::currentDisplay() const { return engine::Display::letterbox(pixelW_, pixelH_); }

void WebPlatform::updateSize() {
    // The canvas fills the page; its backing store has one pixel per device pixel, so nothing is
    // scaled up by the browser.
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = std::max(1, int(std::lround(cw * ratio))), h = std::max(1, int(std::lround(ch * ratio)));
    if (cw <= 0 || ch <= 0) return;
    if (w != pixelW_ || h != pixelH_) {
        pixelW_ = w;
        pixelH_ = h;
        emscripten_set_canvas_element_size("#canvas", w, h);
    }
}

void WebPlatform::updateDisplay() {
    if (!runtime_) return;
    runtime_->updateDisplay(currentDisplay());
}

void WebPlatform::resized() {
    updateSize();
    updateDisplay();
}

void WebPlatform::frame(double nowMs) {
    if (!runtime_) return;
    resized();
    runtime_->step(nowMs);
    // Drawn only when the picture changed: a WebGL canvas left alone in a frame keeps showing what
    // it showed, so an idle screen costs the phone no drawing.
    if (backend_ && !backend_->isLost()) {
        engine::render::buildDrawList(runtime_->stage(), runtime_->display(), list_);
        if (shown_.differs(list_)) {
            backend_->render(list_);
            if (!backend_->isLost()) {
                shown_.record(list_);
                ++frames_;
            }
        }
    }
    placeWebViews(*runtime_);
    storage_.sync();
}

bool WebPlatform::captureScreen(Pixels& out) {
    if (!backend_ || !runtime_) return false;
    engine::render::buildDrawList(runtime_->stage(), runtime_->display(), list_);
    backend_->render(list_);
    // What the canvas shows now came from here: the next frame draws whatever it holds.
    shown_.reset();
    return backend_->readPixels(pixelW_, pixelH_, out);
}

void WebPlatform::touch(engine::TouchPhase phase, long browserId, double px, double py) {
    if (!runtime_) return;
    bool began = phase == engine::TouchPhase::Began;
    auto it = fingers_.find(browserId);
    if (began) {
        // With multi-touch off only the first finger counts.
        if (it != fingers_.end() || (!multitouch_ && !fingers_.empty())) return;
        if (fingers_.empty()) nextFinger_ = 1;
        it = fingers_.emplace(browserId, nextFinger_++).first;
    } else if (it == fingers_.end()) {
        return;
    }
    int id = it->second;
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) fingers_.erase(it);
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectTouch(phase, id, c.x, c.y);
}

void WebPlatform::mouse(engine::TouchPhase phase, double px, double py) {
    if (!runtime_) return;
    if (phase == engine::TouchPhase::Began)
        mouseDown_ = true;
    else if (!mouseDown_)
        return;
    if (phase == engine::TouchPhase::Ended) mouseDown_ = false;
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectTouch(phase, 0, c.x, c.y);
}

void WebPlatform::wheel(double px, double py, double steps) {
    if (!runtime_) return;
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectWheel(c.x, c.y, steps);
    if (wheelHandler_) wheelHandler_(c.x, c.y, steps);
}

void WebPlatform::key(const std::string& name, bool down) {
    if (runtime_) runtime_->injectKey(name, down ? engine::KeyPhase::Down : engine::KeyPhase::Up);
}

void WebPlatform::back() {
    key("back", true);
    key("back", false);
}

void WebPlatform::motion(double ax, double ay, double az, double nowMs) {
    if (!runtime_ || nowMs - lastAccelMs_ < 1000.0 / accelHz_) return;
    lastAccelMs_ = nowMs;
    // Browsers give the reaction to gravity in m/s^2 (a phone lying face up reads +9.8 on z), Safari
    // on iOS the other way round; reports carry gravity itself in g.
    static const double sign = [] {
        char* ua = skelmir_user_agent();
        std::string s = ua ? ua : "";
        std::free(ua);
        bool ios = s.find("iPhone") != std::string::npos || s.find("iPad") != std::string::npos ||
                   s.find("iPod") != std::string::npos;
        return ios ? 1.0 : -1.0;
    }();
    constexpr double g = 9.80665;
    runtime_->injectAccelerometer(sign * ax / g, sign * ay / g, sign * az / g);
}

void WebPlatform::orientation(const std::string& name) {
    orientation_ = name;
    if (runtime_) runtime_->injectOrientation(name);
}

void WebPlatform::contextLost() {
    engine::print("render: the browser took the WebGL context away");
    if (backend_) backend_->lost();
    shown_.reset();
}

void WebPlatform::contextRestored() {
    shown_.reset();  // the new context shows nothing yet
    if (backend_ && backend_->restored()) engine::print("render: the WebGL context is back");
}

void WebPlatform::visibility(bool hidden) {
    if (!runtime_) return;
    runtime_->injectSystem(hidden ? "applicationSuspend" : "applicationResume");
    // The page may be closed while hidden: whatever changed is in storage before that.
    if (hidden) storage_.sync();
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_back() {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->back();
}
