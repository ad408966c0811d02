#include "platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/WebAddress.h"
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

// The page address's query ("?start=..."), for the app to open what a link names.
// clang-format off
EM_JS(char*, skelmir_location_search, (), {
    var s = (window.location && window.location.search) || "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// clang-format on

// The page's address without its query or fragment.
// clang-format off
EM_JS(char*, skelmir_location_page, (), {
    var l = window.location;
    var s = l ? (l.origin || (l.protocol + "//" + l.host)) + l.pathname : "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// clang-format on

// Puts text on the clipboard: the asynchronous clipboard where the page may use it (a secure page),
// otherwise a selected text area and the copy command, which older and insecure pages still allow
// inside a tap; Module._skelmir_copied(token, ok) says how it went.
// clang-format off
EM_JS(void, skelmir_copy_text, (const char* text, int token), {
    var t = UTF8ToString(text);
    // Said once: a clipboard that neither takes the text nor refuses it (a permission never asked)
    // counts as refused after a few seconds.
    var said = false;
    function say(ok) {
        if (said) return;
        said = true;
        try { Module._skelmir_copied(token, ok ? 1 : 0); } catch (e) { console.warn("copy: " + e); }
    }
    function byCommand() {
        var ok = false;
        try {
            var a = document.createElement("textarea");
            a.value = t;
            a.setAttribute("readonly", "");
            a.style.position = "fixed";
            a.style.left = "-1000px";
            document.body.appendChild(a);
            a.select();
            ok = document.execCommand("copy");
            document.body.removeChild(a);
        } catch (e) { ok = false; }
        return ok;
    }
    // Inside the tap the copy command still may work; the asynchronous clipboard is asked where the
    // command did not.
    if (byCommand()) {
        setTimeout(function() { say(true); }, 0);
        return;
    }
    if (navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext) {
        setTimeout(function() { say(false); }, 3000);
        try {
            navigator.clipboard.writeText(t).then(function() { say(true); }, function(e) {
                console.warn("copy: the clipboard refused: " + e);
                say(false);
            });
        } catch (e) {
            console.warn("copy: " + e);
            say(false);
        }
        return;
    }
    setTimeout(function() { say(false); }, 0);
});
// clang-format on

// What kind of device the page runs on: 2 an iPhone or iPad (an iPad may say it is a Mac, but a Mac
// has no touch screen), 1 another touch device, 0 a desktop browser.
// clang-format off
EM_JS(int, skelmir_device_kind, (), {
    var ua = navigator.userAgent || "";
    var points = navigator.maxTouchPoints || 0;
    if (/iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && points > 1)) return 2;
    var coarse = !!(window.matchMedia && matchMedia("(pointer: coarse)").matches);
    return points > 0 && (coarse || /Android|Mobile/.test(ua)) ? 1 : 0;
});
// clang-format on

// The safe area's insets in CSS pixels, read from a hidden element padded by env(safe-area-inset-*)
// (page.css), and watched: a change of the insets (a turn of the phone, the browser's bars) wakes
// the app, also on a still screen that runs no frames. out: left, top, right, bottom.
// clang-format off
EM_JS(void, skelmir_safe_area, (double* out), {
    var p = document.getElementById("safe-area");
    var l = 0, t = 0, r = 0, b = 0;
    if (p) {
        var s = getComputedStyle(p);
        l = parseFloat(s.paddingLeft) || 0; t = parseFloat(s.paddingTop) || 0;
        r = parseFloat(s.paddingRight) || 0; b = parseFloat(s.paddingBottom) || 0;
        if (!Module.skelmirSafeWatch && window.ResizeObserver) {
            Module.skelmirSafeWatch = new ResizeObserver(function() { if (Module._skelmir_wake) Module._skelmir_wake(); });
            // One empty element for each edge, padded by that edge's inset alone: an inset that moves
            // from one edge to the other changes the size of two of them (the whole element would
            // keep its size).
            ["top", "right", "bottom", "left"].forEach(function(edge) {
                var e = document.createElement("div");
                e.style.cssText = "position: fixed; left: 0; top: 0; width: 0; height: 0; visibility: hidden; pointer-events: none";
                e.style["padding" + edge.charAt(0).toUpperCase() + edge.slice(1)] = "env(safe-area-inset-" + edge + ", 0px)";
                p.appendChild(e);
                Module.skelmirSafeWatch.observe(e, {box: "border-box"});
            });
        }
    }
    HEAPF64[(out >> 3) + 0] = l; HEAPF64[(out >> 3) + 1] = t;
    HEAPF64[(out >> 3) + 2] = r; HEAPF64[(out >> 3) + 3] = b;
});
// clang-format on

// Hands a file to the browser's downloads.
// clang-format off
EM_JS(int, skelmir_download, (const char* name, const unsigned char* data, int size, const char* type), {
    try {
        var blob = new Blob([HEAPU8.slice(data, data + size)], {type: UTF8ToString(type)});
        var url = URL.createObjectURL(blob);
        var a = document.createElement("a");
        a.href = url;
        a.download = UTF8ToString(name);
        a.style.display = "none";
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        Module.skelmirDownloads = (Module.skelmirDownloads || []).concat([a.download]);
        return 1;
    } catch (e) {
        console.warn("screenshot: the browser did not take the download: " + e);
        return 0;
    }
});
// clang-format on

// The page's notes show over the menu alone: it hears of each change of screen.
// clang-format off
EM_JS(void, skelmir_scene_shown, (const char* name), {
    var n = UTF8ToString(name);
    Module.skelmirScene = n;
    if (Module.onScene) Module.onScene(n);
});
// clang-format on

// Fetches a file of the site into the page's file system (a help slide when help first opens);
// Module._skelmir_fetched(token, ok) says when it is there.
// clang-format off
EM_JS(void, skelmir_fetch_file, (const char* url, const char* path, int token), {
    var u = UTF8ToString(url), p = UTF8ToString(path);
    fetch(u).then(function(r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.arrayBuffer();
    }).then(function(b) {
        var dir = p.substring(0, p.lastIndexOf("/"));
        if (dir) FS.mkdirTree(dir);
        FS.writeFile(p, new Uint8Array(b));
        Module._skelmir_fetched(token, 1);
    }).catch(function(e) {
        console.warn("fetch: " + u + " did not come: " + e);
        Module._skelmir_fetched(token, 0);
    });
});
// clang-format on

// The rest of the assets (page.js): 1 here, 0 on the way, -1 could not come; and how much has come.
// clang-format off
EM_JS(int, skelmir_rest_state, (), {
    var r = Module.skelmirRest;
    if (!r || !Module.skelmirLoadRest) return 1;  // a page that loads everything at the start
    return r.state === "here" ? 1 : r.state === "failed" ? -1 : 0;
});
EM_JS(double, skelmir_rest_progress, (), {
    return Module.skelmirRest ? Module.skelmirRest.progress : 1;
});
EM_JS(void, skelmir_rest_retry, (), {
    if (Module.skelmirLoadRest) Module.skelmirLoadRest();
});
// clang-format on

// 0 where motion reports cannot come: not a secure context (browsers give sensors only to those) or
// no motion events at all; 1 otherwise.
// clang-format off
EM_JS(int, skelmir_motion_possible, (), {
    return window.isSecureContext && typeof DeviceMotionEvent !== "undefined" ? 1 : 0;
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
    if (!p) return EM_FALSE;
    // A browser without a sensor behind the events sends them with empty readings (null, taken as
    // 0): a real device always feels gravity.
    double gx = e->accelerationIncludingGravityX, gy = e->accelerationIncludingGravityY,
           gz = e->accelerationIncludingGravityZ;
    bool values =
        (e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY) &&
        std::isfinite(gx) && std::isfinite(gy) && std::isfinite(gz) &&
        std::abs(gx) + std::abs(gy) + std::abs(gz) > 0.5;
    p->motionReport(values);
    if (!values) return EM_FALSE;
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
    int kind = skelmir_device_kind();
    platformName_ = kind == 2 ? "ios" : kind == 1 ? "android" : "desktop";
    storage_.restore();
    // The store says which files it wrote; only those go to the browser's storage.
    engine::store::setChangeObserver([this](const std::filesystem::path& file) {
        storage_.changed(file);
        wake();
    });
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
    engine::store::setChangeObserver({});
    storage_.sync();
    if (timer_) emscripten_clear_timeout(timer_);
    if (gPlatform == this) gPlatform = nullptr;
}

std::string WebPlatform::osVersion() const {
    char* ua = skelmir_user_agent();
    std::string s = ua ? ua : "";
    std::free(ua);
    // "Android 13" gives "13", "iPhone OS 17_4" "17.4"; elsewhere the browser's own description is
    // all there is.
    if (auto os = s.find("OS "); platformName_ == "ios" && os != std::string::npos) {
        size_t start = os + 3, end = start;
        while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
        std::string v = s.substr(start, end - start);
        std::replace(v.begin(), v.end(), '_', '.');
        if (!v.empty()) return v;
    }
    auto at = s.find("Android ");
    if (at != std::string::npos) {
        size_t start = at + 8, end = start;
        while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
        return s.substr(start, end - start);
    }
    return s;
}

std::string WebPlatform::launchQuery() const {
    char* q = skelmir_location_search();
    std::string s = q ? q : "";
    std::free(q);
    return s;
}

std::string WebPlatform::pageAddress() const {
    char* q = skelmir_location_page();
    std::string s = q ? q : "";
    std::free(q);
    return s;
}

namespace {
std::map<int, std::function<void(bool)>>& copyWaiters() {
    static std::map<int, std::function<void(bool)>> w;
    return w;
}
int g_copyToken = 0;
}  // namespace

void copiedText(int token, bool ok) {
    auto& w = copyWaiters();
    auto it = w.find(token);
    if (it == w.end()) return;
    auto done = std::move(it->second);
    w.erase(it);
    if (done) done(ok);
    if (WebPlatform* p = currentWebPlatform()) p->wake();
}

void WebPlatform::copyText(const std::string& text, std::function<void(bool ok)> done) {
    const int token = ++g_copyToken;
    copyWaiters()[token] = std::move(done);
    skelmir_copy_text(text.c_str(), token);
}

bool WebPlatform::openURL(const std::string& url) {
    // Only web, mail and phone addresses leave the page (schemes in any case); anything else
    // (javascript:, data:) is refused.
    if (!engine::widgets::opensOutside(url)) {
        engine::print("openURL: refusing \"" + url + "\"");
        return false;
    }
    return skelmir_open_tab(url.c_str()) != 0;
}

std::unique_ptr<engine::widgets::WebPage> WebPlatform::newWebPage(engine::widgets::WebView& view) {
    return newDomPage(view);
}

bool WebPlatform::savePicture(const std::filesystem::path& path, const Pixels& pixels, std::string* where,
                              std::string* why) {
    std::vector<unsigned char> png;
    if (!engine::encodePNG(pixels, png)) {
        if (why) *why = "there is no picture";
        return false;
    }
    std::string name = path.filename().string();
    if (!skelmir_download(name.c_str(), png.data(), int(png.size()), "image/png")) {
        if (why) *why = "the browser did not take the download";
        return false;
    }
    if (where) *where = "the browser's downloads as " + name;
    return true;
}

bool WebPlatform::motionSensorsAvailable() const {
    if (motionRefused_ || motionSeen_ < 0 || !skelmir_motion_possible()) return false;
    // A desktop browser has the events but no sensor behind them: only reports with values count.
    return platformName_ != "desktop" || motionSeen_ > 0;
}

void WebPlatform::motionReport(bool withValues) {
    // Reports without values (a browser with the events but no sensor) say so until real ones come.
    if (withValues)
        motionSeen_ = 1;
    else if (motionSeen_ == 0)
        motionSeen_ = -1;
}

void WebPlatform::motionRefused() {
    motionRefused_ = true;
    engine::print("motion: the browser refused the motion sensors");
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
    // Where the app reads a back key, the browser's back button is it. On iOS the trainer's own
    // "< Back" is the way back (a home-screen app has no browser back button), and a desktop
    // browser's back leaves the page as it leaves any other.
    if (platformName_ == "android") skelmir_install_history();
    startMs_ = emscripten_get_now();
    wake();
}

double WebPlatform::clockMs() const { return emscripten_get_now() - startMs_; }

// Input arrives between frames: the app's clock is moved on to now first, so that what the input
// starts (a transition, a timer, a double tap's timing) starts now and not at the last frame.
void WebPlatform::toAppClock() {
    if (runtime_) runtime_->setClock(clockMs());
}

void WebPlatform::wake() {
    if (framePending_ || !runtime_ || halted_) return;
    framePending_ = true;
    emscripten_request_animation_frame(onAnimationFrame, this);
}

EM_BOOL WebPlatform::onAnimationFrame(double, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    p->framePending_ = false;
    if (gPlatform != p || p->halted_) return EM_FALSE;
    std::string failure;
    try {
        p->frame();
    } catch (const std::exception& e) {
        failure = std::string("frame: ") + e.what();
    } catch (...) {
        failure = "frame: an unknown error";
    }
    if (!failure.empty()) {
        p->halted_ = true;
        if (p->timer_) emscripten_clear_timeout(p->timer_);
        p->timer_ = 0;
        if (p->stopped_) p->stopped_(failure);
        return EM_FALSE;
    }
    if (!p->toldFirst_ && p->frames_ >= 1) {
        p->toldFirst_ = true;
        if (p->firstFrame_) p->firstFrame_();
    }
    return EM_FALSE;
}

void WebPlatform::onTimer(void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    p->timer_ = 0;
    if (gPlatform == p) p->wake();
}

// After a frame: the next one at once while something moves, else when the app's next timer falls
// due, else none until something happens.
void WebPlatform::scheduleNext() {
    if (!runtime_ || exitRequested_) return;
    if (runtime_->wantsFrames() || storage_.hasChanges()) {
        wake();
        return;
    }
    double due = runtime_->nextTimerDue();
    if (!std::isfinite(due)) return;
    if (timer_ && timerDue_ <= due) return;  // an earlier wake-up is set already
    if (timer_) emscripten_clear_timeout(timer_);
    timerDue_ = due;
    timer_ = emscripten_set_timeout(onTimer, std::max(0.0, due - clockMs()), this);
}

engine::Display WebPlatform::currentDisplay() const {
    return engine::Display::letterboxSafe(pixelW_, pixelH_, safeArea_.left, safeArea_.top, safeArea_.right,
                                          safeArea_.bottom);
}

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
    double css[4] = {0, 0, 0, 0};
    skelmir_safe_area(css);
    safeArea_ = {css[0] * ratio, css[1] * ratio, css[2] * ratio, css[3] * ratio};
}

void WebPlatform::updateDisplay() {
    if (!runtime_) return;
    runtime_->updateDisplay(currentDisplay());
}

void WebPlatform::resized() {
    updateSize();
    updateDisplay();
    wake();
}

void WebPlatform::frame() {
    if (!runtime_) return;
    updateSize();
    updateDisplay();
    runtime_->step(clockMs());
    ++steps_;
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
    if (const std::string& scene = runtime_->scenes().currentName(); scene != sceneShown_) {
        sceneShown_ = scene;
        skelmir_scene_shown(scene.c_str());
    }
    scheduleNext();
}

bool WebPlatform::fetchResource(const std::string& path, std::function<void(bool)> done) {
    // Only the help slides stay on the server until they are wanted (everything else is packaged).
    std::error_code ec;
    auto rel = engine::widgets::resolveLocal("", path);
    if (!rel || rel->rfind("content/helpImages/", 0) != 0 || failedFetches_.count(*rel) ||
        std::filesystem::exists(resourceDirectory() / *rel, ec))
        return false;
    auto& waiting = fetching_[*rel];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1) return true;  // already on its way
    int token = nextFetch_++;
    fetchTokens_[token] = *rel;
    skelmir_fetch_file(rel->c_str(), (resourceDirectory() / *rel).c_str(), token);
    return true;
}

void WebPlatform::fetched(int token, bool ok) {
    auto t = fetchTokens_.find(token);
    if (t == fetchTokens_.end()) return;
    std::string rel = t->second;
    fetchTokens_.erase(t);
    // One that could not come (offline before help was ever opened) is not asked for again.
    if (!ok) failedFetches_.insert(rel);
    auto waiting = std::move(fetching_[rel]);
    fetching_.erase(rel);
    toAppClock();
    for (auto& f : waiting)
        if (f) f(ok);
    wake();
}

bool WebPlatform::awaitResources(std::function<void(bool)> done) {
    int state = skelmir_rest_state();
    if (state == 1) return false;
    awaiting_.push_back(std::move(done));
    if (state == -1) skelmir_rest_retry();
    return true;
}

double WebPlatform::resourcesProgress() const {
    return skelmir_rest_state() == 1 ? 1 : skelmir_rest_progress();
}

void WebPlatform::resourcesArrived(bool ok) {
    auto waiting = std::move(awaiting_);
    awaiting_.clear();
    toAppClock();
    for (auto& f : waiting)
        if (f) f(ok);
    wake();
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
    toAppClock();
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectTouch(phase, id, c.x, c.y);
    wake();
}

void WebPlatform::mouse(engine::TouchPhase phase, double px, double py) {
    if (!runtime_) return;
    if (phase == engine::TouchPhase::Began)
        mouseDown_ = true;
    else if (!mouseDown_)
        return;
    if (phase == engine::TouchPhase::Ended) mouseDown_ = false;
    toAppClock();
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectTouch(phase, 0, c.x, c.y);
    wake();
}

void WebPlatform::wheel(double px, double py, double steps) {
    if (!runtime_) return;
    toAppClock();
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectWheel(c.x, c.y, steps);
    if (wheelHandler_) wheelHandler_(c.x, c.y, steps);
    wake();
}

void WebPlatform::key(const std::string& name, bool down) {
    if (!runtime_) return;
    toAppClock();
    runtime_->injectKey(name, down ? engine::KeyPhase::Down : engine::KeyPhase::Up);
    wake();
}

void WebPlatform::back() {
    key("back", true);
    key("back", false);
}

void WebPlatform::motion(double ax, double ay, double az, double nowMs) {
    if (!runtime_ || nowMs - lastAccelMs_ < 1000.0 / accelHz_) return;
    lastAccelMs_ = nowMs;
    toAppClock();
    // Browsers give the reaction to gravity in m/s^2 (a phone lying face up reads +9.8 on z), Safari
    // on iOS the other way round; reports carry gravity itself in g.
    const double sign = platformName_ == "ios" ? 1.0 : -1.0;
    constexpr double g = 9.80665;
    runtime_->injectAccelerometer(sign * ax / g, sign * ay / g, sign * az / g);
    // Reports come many times a second: they cost a frame only where they started something (a
    // flying trainer runs its frames anyway), so a still menu stays still.
    scheduleNext();
}

void WebPlatform::orientation(const std::string& name) {
    orientation_ = name;
    if (!runtime_) return;
    toAppClock();
    runtime_->injectOrientation(name);
    wake();
}

void WebPlatform::contextLost() {
    engine::print("render: the browser took the WebGL context away");
    if (backend_) backend_->lost();
    shown_.reset();
}

void WebPlatform::contextRestored() {
    shown_.reset();  // the new context shows nothing yet
    if (backend_ && backend_->restored()) engine::print("render: the WebGL context is back");
    wake();
}

void WebPlatform::visibility(bool hidden) {
    if (!runtime_) return;
    toAppClock();
    runtime_->injectSystem(hidden ? "applicationSuspend" : "applicationResume");
    wake();
    // The page may be closed while hidden: whatever changed is in storage before that.
    if (hidden) storage_.sync();
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_back() {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->back();
}

// The page's own scripts: something changed outside the app's events (the safe area, a query).
extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_wake() {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->wake();
}

// The user (or the browser) refused the motion sensors when the page asked for them.
extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_motion_refused() {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->motionRefused();
}

// The rest of the assets arrived (ok) or could not come.
extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_resources(int ok) {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->resourcesArrived(ok != 0);
}

// Text given to copyText is on the clipboard (ok) or could not be put there.
extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_copied(int token, int ok) {
    platform::copiedText(token, ok != 0);
}

// A file asked for with fetchResource arrived (ok) or could not come.
extern "C" EMSCRIPTEN_KEEPALIVE void skelmir_fetched(int token, int ok) {
    if (platform::WebPlatform* p = platform::currentWebPlatform()) p->fetched(token, ok != 0);
}
