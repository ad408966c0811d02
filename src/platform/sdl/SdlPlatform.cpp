#include "platform/sdl/SdlPlatform.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"
#include "engine/widgets/HtmlPage.h"
#include "engine/widgets/WebAddress.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

SdlPlatform::SdlPlatform(Options options) : opt_(std::move(options)) {
    clockStart_ = SDL_GetPerformanceCounter();
    // Mouse and fingers stay apart: the mouse is touch 0, fingers get their own ids.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Drawing in software goes straight to the window's own image: without this SDL would bring up
    // an OpenGL driver just to copy that image to the screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL asks the session's message bus about the screen saver and input methods. Where no session
    // bus is announced, the bus library would try to start one (dbus-launch) that nobody else uses:
    // an address that cannot be reached makes it give up at once. Programs the app starts (the
    // browser) get the environment as it was.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    std::error_code busError;
    const bool userBus = runtimeDir && *runtimeDir && fs::is_socket(fs::path(runtimeDir) / "bus", busError);
    if ((!bus || !*bus) && !userBus) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        busAddressSet_ = true;
    }
    auto fail = [this](std::string why) {
        failure_ = std::move(why);
        engine::print("window: " + failure_);
    };
    // Only an X display named: the Wayland driver has nothing to connect to, and trying it makes
    // libwayland print a line about XDG_RUNTIME_DIR at every attempt, burying our own message.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* named = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onlyX11 = (!chosen || !*chosen) && named && *named && !(wayland && *wayland);
    if (onlyX11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // No display named at all: only a console's own screen could show the window, and trying
    // Wayland would print its complaint about XDG_RUNTIME_DIR before our message.
    const bool noneNamed = (!chosen || !*chosen) && !(named && *named) && !(wayland && *wayland);
    if (noneNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    // The accelerometer is read only while motion steering listens (see pollSensor), never offered
    // as a joystick.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0 ||
        (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 && !onlyX11 && !noneNamed)) {
        fail(std::string("SDL cannot start: ") + SDL_GetError());
        return;
    }
    // Without a display SDL falls back to drawing off screen, where nobody would see the app.
    auto offScreen = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    };
    if ((!chosen || !*chosen) && offScreen()) {
        const char* x11 = std::getenv("DISPLAY");
        if (x11 && *x11) {
            // A display is named but did not answer: an X server that is still starting or busy
            // gets two seconds before we give up.
            for (int i = 0; i < 20 && offScreen(); ++i) {
                SDL_VideoQuit();
                SDL_Delay(100);
                if (SDL_VideoInit("x11") != 0 && !onlyX11) SDL_VideoInit(nullptr);
            }
            if (offScreen()) {
                fail(std::string("the display ") + x11 + " does not answer");
                return;
            }
        } else if (const char* wl = std::getenv("WAYLAND_DISPLAY"); wl && *wl) {
            fail(std::string("the display ") + wl + " does not answer");
            return;
        } else {
            fail("there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
            return;
        }
    }
    // A window that fits the screen: shrink the default size, keeping its shape, on small screens.
    int w = opt_.width, h = opt_.height;
    SDL_Rect usable;
    if (opt_.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double f = std::min({1.0, 0.95 * usable.w / w, 0.9 * usable.h / h});
        w = int(w * f);
        h = int(h * f);
    }
    // With the renderer deferred the window stays hidden until it can show a frame.
    Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (opt_.deferRenderer ? SDL_WINDOW_HIDDEN : 0);
    window_ =
        SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        fail(std::string("cannot open a window: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(window_, 375, 240);

    if (!opt_.deferRenderer) openRenderer();
}

// A GPU shows up as a DRM device; machines and containers without one have none.
bool SdlPlatform::hasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

bool SdlPlatform::openRenderer() {
    if (renderer_) return true;
    if (!window_) return false;
    // Without a graphics device OpenGL is drawn in software as well (Mesa's llvmpipe): it takes
    // several cores and three times the memory (its shader compiler alone is about 55 MB), where SDL's
    // own software renderer, drawing only what changed, keeps up with the display. A renderer named
    // in SDL_RENDER_DRIVER is used as asked.
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    if ((!asked || !*asked) && !hasGraphicsDevice()) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            engine::print(
                "window: no graphics device, drawing in software (SDL_RENDER_DRIVER=opengl to change)");
    }
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        engine::print(std::string("window: no accelerated renderer (") + SDL_GetError() +
                      "), drawing in software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        failure_ = std::string("no renderer: ") + SDL_GetError();
        engine::print("window: " + failure_);
        return false;
    }
    backend_ = std::make_unique<SdlRenderBackend>(renderer_, true);
    // A deferred window stays hidden until its first frame is drawn (renderFrame shows it then), so
    // that it never appears blank.
    if (!opt_.deferRenderer) {
        SDL_ShowWindow(window_);
        windowShown_ = true;
    }
    updateDisplay();
    return true;
}

SdlPlatform::~SdlPlatform() {
    audio_.reset();
    closeSensor();
    backend_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    reapChildren();
    SDL_Quit();
}

std::string SdlPlatform::osVersion() const {
    struct utsname u;
    if (uname(&u) == 0) return u.release;
    return "";
}

// The desktop build is where the app is developed: diagnostics are shown.
// Diagnostics are for development builds; a release build of the app prints nothing.
bool SdlPlatform::isSimulator() const {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

fs::path SdlPlatform::documentsDirectory() const {
    // The store's own rules (never a shared temporary folder); empty when there is no home at all.
    fs::path dir = engine::store::defaultDirectory();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    return dir;
}

fs::path SdlPlatform::resourceDirectory() const { return engine::defaultResourceRoot(); }

int SdlPlatform::pixelWidth() const {
    int w = opt_.width, h = opt_.height;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else if (window_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    return w;
}

int SdlPlatform::pixelHeight() const {
    int w = opt_.width, h = opt_.height;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else if (window_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    return h;
}

Audio& SdlPlatform::audio() {
    if (!audio_) audio_ = std::make_unique<SdlAudio>(resourceDirectory());
    return *audio_;
}

void SdlPlatform::setIdleTimer(bool on) {
    if (on)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SdlPlatform::setAccelerometerInterval(double hz) { accelHz_ = std::clamp(hz, 1.0, 100.0); }

std::unique_ptr<engine::widgets::WebPage> SdlPlatform::newWebPage(engine::widgets::WebView& view) {
    return engine::widgets::newHtmlPage(view);
}

bool SdlPlatform::openURL(const std::string& url) {
    // The address goes to xdg-open as one argument, never through a shell; only web, mail and phone
    // addresses without control characters go (so none can look like an option either).
    if (!engine::widgets::opensOutside(url)) {
        engine::print("openURL: refusing \"" + url + "\"");
        return false;
    }
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (!busAddressSet_ || std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0) env.push_back(*e);
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), env.data());
    if (rc != 0) {
        engine::print("openURL: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void SdlPlatform::copyText(const std::string& text, std::function<void(bool ok)> done) {
    // SDL hands the text to the window system's clipboard (X11 or Wayland); it fails without a
    // video subsystem or where the window system refuses it.
    const bool ok = SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
    if (!ok) engine::print("copyText: the clipboard took nothing: " + std::string(SDL_GetError()));
    if (done) done(ok);
}

void SdlPlatform::reapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) {
                                       int st;
                                       return waitpid(pid, &st, WNOHANG) != 0;
                                   }),
                    children_.end());
}

void SdlPlatform::attach(engine::Runtime* runtime) {
    runtime_ = runtime;
    updateDisplay();
}

engine::Display SdlPlatform::currentDisplay() const {
    return engine::Display::letterbox(pixelWidth(), pixelHeight());
}

void SdlPlatform::updateDisplay() {
    if (!runtime_) return;
    runtime_->updateDisplay(currentDisplay());
}

void SdlPlatform::touch(engine::TouchPhase phase, int id, double px, double py) {
    if (!runtime_) return;
    engine::Point c = runtime_->display().toContent(px, py);
    runtime_->injectTouch(phase, id, c.x, c.y);
}

int SdlPlatform::fingerId(SDL_FingerID f, bool create) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    if (fingers_.empty()) nextFinger_ = 1;
    int id = nextFinger_++;
    fingers_[f] = id;
    return id;
}

std::string SdlPlatform::keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_AC_BACK:
            return "back";
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return "menu";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_SPACE:
            return "space";
        case SDLK_BACKSPACE:
            return "deleteBack";
        case SDLK_TAB:
            return "tab";
        default:
            break;
    }
    std::string name = SDL_GetKeyName(key);
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

double SdlPlatform::clockMs() const {
    return double(SDL_GetPerformanceCounter() - clockStart_) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

int SdlPlatform::waitEvents(double timeoutMs) {
    // Waits without taking the event; pumpEvents handles it with the rest.
    bool any;
    if (!(timeoutMs > 0))
        any = SDL_PollEvent(nullptr);
    else if (std::isinf(timeoutMs))
        any = SDL_WaitEvent(nullptr);
    else
        any = SDL_WaitEventTimeout(nullptr, int(std::ceil(std::min(timeoutMs, 1e6))));
    if (!any) return quit_ ? -1 : 0;
    // After a sleep the runtime's clock is as old as the last frame: bring it to now first.
    if (runtime_) runtime_->setClock(clockMs());
    long long before = eventsHandled_;
    if (!pumpEvents()) return -1;
    return int(std::min<long long>(eventsHandled_ - before, 1 << 30));
}

bool SdlPlatform::pumpEvents() {
    reapChildren();
    SDL_Event e;
    double ratioX = 1, ratioY = 1;
    if (window_) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        ratioX = double(pixelWidth()) / std::max(1, ww);
        ratioY = double(pixelHeight()) / std::max(1, wh);
    }
    while (SDL_PollEvent(&e)) {
        ++eventsHandled_;
        switch (e.type) {
            case SDL_QUIT:
                if (runtime_) runtime_->injectSystem("applicationExit");
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    shown_.reset();
                    updateDisplay();
                    int ww = 1, wh = 1;
                    SDL_GetWindowSize(window_, &ww, &wh);
                    ratioX = double(pixelWidth()) / std::max(1, ww);
                    ratioY = double(pixelHeight()) / std::max(1, wh);
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           e.window.event == SDL_WINDOWEVENT_SHOWN ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    // The window system may have dropped what the window showed.
                    shown_.reset();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                    int mx, my;
                    SDL_GetMouseState(&mx, &my);
                    mouseDown_ = false;
                    touch(engine::TouchPhase::Cancelled, 0, mx * ratioX, my * ratioY);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                touch(engine::TouchPhase::Began, 0, e.button.x * ratioX, e.button.y * ratioY);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                touch(engine::TouchPhase::Moved, 0, e.motion.x * ratioX, e.motion.y * ratioY);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                    break;
                mouseDown_ = false;
                touch(engine::TouchPhase::Ended, 0, e.button.x * ratioX, e.button.y * ratioY);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID || !runtime_) break;
                double steps = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                if (steps == 0) break;
                engine::Point c =
                    runtime_->display().toContent(e.wheel.mouseX * ratioX, e.wheel.mouseY * ratioY);
                runtime_->injectWheel(c.x, c.y, steps);
                if (wheelHandler_) wheelHandler_(c.x, c.y, steps);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                bool began = e.type == SDL_FINGERDOWN;
                // With multi-touch off only the first finger counts.
                if (began && !multitouch_ && !fingers_.empty()) break;
                int id = fingerId(e.tfinger.fingerId, began);
                if (id < 0) break;
                double px = e.tfinger.x * pixelWidth(), py = e.tfinger.y * pixelHeight();
                auto phase = began                    ? engine::TouchPhase::Began
                             : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                      : engine::TouchPhase::Moved;
                if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
                touch(phase, id, px, py);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat || !runtime_) break;
                runtime_->injectKey(keyName(e.key.keysym.sym),
                                    e.type == SDL_KEYDOWN ? engine::KeyPhase::Down : engine::KeyPhase::Up);
                break;
            case SDL_DISPLAYEVENT:
                if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION && runtime_) {
                    if (const char* name = orientationName(int(e.display.data1)))
                        runtime_->injectOrientation(name);
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                shown_.reset();
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device: upload them again.
                shown_.reset();
                if (backend_) backend_->forgetTextures();
                break;
            case SDL_APP_TERMINATING:  // the system ends the app without a quit event
                if (runtime_) runtime_->injectSystem("applicationExit");
                quit_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (runtime_) runtime_->injectSystem("applicationSuspend");
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (runtime_) runtime_->injectSystem("applicationResume");
                break;
            default:
                break;
        }
    }
    return !quit_;
}

const char* SdlPlatform::orientationName(int o) {
    // In SDL's order: unknown, landscape, landscape flipped, portrait, portrait flipped.
    static const char* names[] = {nullptr, "landscapeRight", "landscapeLeft", "portrait",
                                  "portraitUpsideDown"};
    return o >= 1 && o <= 4 ? names[o] : nullptr;
}

std::string SdlPlatform::deviceOrientation() const {
    const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    const char* name = orientationName(int(SDL_GetDisplayOrientation(index < 0 ? 0 : index)));
    // A desktop display that knows no orientation stands upright in landscape.
    return name ? name : "landscapeRight";
}

// The sensors are opened when something first listens to them and closed when nothing does: while
// open, every pass of the event loop also updates them.
bool SdlPlatform::openSensor() {
    if (accel_ || sensorTried_) return accel_ != nullptr;
    sensorTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
    if (!accel_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    return accel_ != nullptr;
}

void SdlPlatform::closeSensor() {
    sensorTried_ = false;
    if (!accel_) return;
    SDL_SensorClose(accel_);
    accel_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

bool SdlPlatform::motionSensorsAvailable() const {
    if (accel_) return true;
    // Looked for and let go again: nothing listens yet.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
    bool found = false;
    for (int i = 0; i < SDL_NumSensors() && !found; ++i)
        found = SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL;
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    return found;
}

void SdlPlatform::pollSensor(double nowMs) {
    if (!runtime_) return;
    if (!runtime_->wantsAccelerometer()) return closeSensor();
    if (!openSensor()) return;
    if (nowMs - lastAccelMs_ < 1000.0 / accelHz_) return;
    float v[3];
    if (SDL_SensorGetData(accel_, v, 3) != 0) return;
    lastAccelMs_ = nowMs;
    // The sensor gives the reaction to gravity in m/s^2; reports carry gravity itself in g.
    runtime_->injectAccelerometer(-v[0] / SDL_STANDARD_GRAVITY, -v[1] / SDL_STANDARD_GRAVITY,
                                  -v[2] / SDL_STANDARD_GRAVITY);
}

double SdlPlatform::frameInterval() const {
    SDL_DisplayMode mode;
    int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    double hz = 60;
    if (SDL_GetCurrentDisplayMode(std::max(0, index), &mode) == 0 && mode.refresh_rate > 0)
        hz = std::min(60, mode.refresh_rate);
    return 1000.0 / hz;
}

double SdlPlatform::nextSensorDue() const {
    if (!accel_ || !runtime_ || !runtime_->wantsAccelerometer())
        return std::numeric_limits<double>::infinity();
    return lastAccelMs_ + 1000.0 / accelHz_;
}

double SdlPlatform::nextReleaseDue() const {
    return backend_ ? backend_->nextReleaseDue() : std::numeric_limits<double>::infinity();
}

bool SdlPlatform::renderFrame(double nowMs) {
    if (!renderer_ || !runtime_) return false;
    backend_->releaseUnused(nowMs);
    updateDisplay();
    engine::render::buildDrawList(runtime_->stage(), runtime_->display(), list_);
    if (backend_->software()) {
        // The window surface keeps what it shows: only the parts that change are drawn.
        const std::vector<engine::render::ClipRect> damage = shown_.damage(list_);
        if (damage.empty()) return false;
        backend_->render(list_, &damage, nowMs);
    } else {
        if (!shown_.differs(list_)) return false;
        backend_->render(list_, nullptr, nowMs);
    }
    // The first frame is drawn before the window is shown and presented once it is (SDL waits for
    // the window to be mapped), so the window appears with its picture.
    if (!windowShown_) {
        SDL_ShowWindow(window_);
        windowShown_ = true;
    }
    SDL_RenderPresent(renderer_);
    shown_.record(list_);
    ++presented_;
    return true;
}

bool SdlPlatform::captureScreen(Pixels& out) {
    if (!renderer_ || !runtime_) return false;
    // Draw the current frame again into the back buffer and read it; the next frame replaces it.
    engine::render::buildDrawList(runtime_->stage(), runtime_->display(), list_);
    backend_->render(list_, nullptr, clockMs());
    // The back buffer now holds this picture, not the one presented: the next frame is drawn.
    shown_.reset();
    int w = pixelWidth(), h = pixelHeight();
    out.width = w;
    out.height = h;
    out.rgba.assign(size_t(w) * h * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
        engine::print(std::string("screenshot: cannot read the screen: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform
