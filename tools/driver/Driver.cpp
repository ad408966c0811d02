/*
 * Reads text commands from a stream, carries each out against an app running on a headless
 * platform, and writes a reply for it. The constructor joins platform, runtime, print sink and app
 * in a fixed order, and the destructor undoes the sink and runtime first. The run loop filters
 * lines and hands them to execute, which splits a line into words, checks the arguments, then
 * injects input, advances time or reads state through the runtime and platform. Text the app
 * prints goes into the platform's record, and the log command returns the platform's log entries
 * as JSON.
 */
#include "Driver.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "Dump.h"
#include "Fixtures.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "main.h"

namespace driver {

namespace {

// One 60 Hz frame, about 16.67 ms. Commands such as key, wheel and goto advance by this much
// before replying, so the app has had time to react.
constexpr double kFrameMs = 1000.0 / 60.0;

// Cuts at any run of whitespace and knows no quoting, so a name or file path containing a space
// cannot be given as one word. A blank line yields an empty vector.
std::vector<std::string> split(const std::string& line) {
    std::istringstream is(line);
    std::vector<std::string> out;
    std::string w;
    while (is >> w) out.push_back(w);
    return out;
}

// A whole token in decimal: an optional sign, digits with an optional fraction and exponent. Not
// hexadecimal, not "inf" or "nan", nothing after it.
bool number(const std::string& s, double& out) {
    std::string_view v = s, body = v;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    // Checking the first character after the sign keeps out "inf" and "nan", which from_chars
    // would accept, and a second sign as in "+-5". The cast is needed because isdigit is undefined
    // for negative char values.
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return false;
    if (v[0] == '+') v = body;  // from_chars takes only a minus
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
    // The end check refuses leftovers: "12ms" stops at the m, and "0x10" reads 0 and stops at the
    // x. A value too large for a double, such as 1e999, fails through ec.
    return ec == std::errc() && end == v.data() + v.size() && std::isfinite(out);
}

// Compact output escapes line breaks inside strings, so the reply stays on one line. Bytes that
// are not valid UTF-8 are replaced, where the default handler would throw.
std::string oneLine(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// The platform comes first because the runtime takes its pointer and pixel size. The sink is set
// before app::start so that start-up prints are recorded too. It holds a bare pointer to the
// platform and must not outlive it.
Driver::Driver(platform::HeadlessPlatform::Options options)
    : platform_(std::make_unique<platform::HeadlessPlatform>(std::move(options))) {
    runtime_ = std::make_unique<engine::Runtime>(
        platform_.get(), engine::Display::letterbox(platform_->pixelWidth(), platform_->pixelHeight()));
    platform_->setRuntime(runtime_.get());
    auto* p = platform_.get();
    engine::setPrintSink([p](const std::string& text) { p->record("print", text); });
    app::start(*runtime_);
    for (const auto& [name, factory] : fixtures()) runtime_->scenes().registerScene(name, factory);
    // The driver always shows diagnostics, whatever the platform it pretends to be.
    engine::setPrintEnabled(true);
}

// The sink goes first, so nothing printed during teardown reaches the platform through it. The
// runtime is then destroyed while the platform it points to still exists.
Driver::~Driver() {
    engine::setPrintSink(nullptr);
    runtime_.reset();
}

void Driver::frames(double ms) { runtime_->advance(ms); }

// Ends on quit, at the end of input or once the platform has an exit request, and returns 0 in
// each case. A failed command shows only in its reply.
int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        // Without this, an empty line from a CRLF file would still hold "\r", pass the blank test
        // below and be answered with an error.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;  // blank lines and comments
        out << execute(line, quit) << '\n';
        // A caller on a pipe may wait for this reply before sending its next line, so it must not
        // stay in the buffer.
        out.flush();
        if (platform_->exitRequested) {
            // The app asked to end: answer what is left in the log, then stop like the device would.
            break;
        }
    }
    return 0;
}

std::string Driver::execute(const std::string& line, bool& quit) {
    // A NUL would end a token for some readers and not others; no command holds one.
    if (line.find('\0') != std::string::npos) return "error: the line holds a NUL character";
    auto w = split(line);
    // Still reachable: a line holding only a form feed passes the blank test in run but gives no
    // words.
    if (w.empty()) return "error: empty command";
    const std::string& cmd = w[0];
    auto& rt = *runtime_;
    // The count includes the command word, so need(2) means one argument. It stands first in each
    // condition so that w is not indexed past its end.
    auto need = [&](size_t n) { return w.size() == n; };
    double a = 0, b = 0, c = 0, d = 0, e = 0;

    if (cmd == "quit") {
        quit = true;
        return "ok";
    }
    if (cmd == "wait") {
        if (!need(2) || !number(w[1], a) || a < 0 || a > 3.6e6) return "error: wait MS (0 to 3600000)";
        frames(a);
        return "ok";
    }
    if (cmd == "touch") {
        if (!need(5)) return "error: touch down|move|up|cancel ID X Y";
        engine::TouchPhase phase;
        if (w[1] == "down")
            phase = engine::TouchPhase::Began;
        else if (w[1] == "move")
            phase = engine::TouchPhase::Moved;
        else if (w[1] == "up")
            phase = engine::TouchPhase::Ended;
        else if (w[1] == "cancel")
            phase = engine::TouchPhase::Cancelled;
        else
            return "error: touch phase is down, move, up or cancel";
        // The whole-number and range tests make the int conversion below exact: "1e2" gives 100,
        // while "1.5" is refused.
        if (!number(w[2], a) || a != std::floor(a) || a < 0 || a > 1000)
            return "error: touch id is a whole number";
        if (!number(w[3], b) || !number(w[4], c)) return "error: touch X Y are numbers";
        // No frame is run here, unlike for key or wheel, so a script sets the time between touches
        // with wait.
        rt.injectTouch(phase, int(a), b, c);
        return "ok";
    }
    if (cmd == "tap") {
        if (!need(3) || !number(w[1], a) || !number(w[2], b)) return "error: tap X Y";
        platform::tapAt(rt, a, b);
        return "ok";
    }
    if (cmd == "drag") {
        if (!need(6) || !number(w[1], a) || !number(w[2], b) || !number(w[3], c) || !number(w[4], d) ||
            !number(w[5], e) || e < 0 || e > 600000)
            return "error: drag X1 Y1 X2 Y2 MS";
        platform::dragAlong(rt, a, b, c, d, e);
        return "ok";
    }
    if (cmd == "key") {
        if (w.size() != 2 && w.size() != 3) return "error: key NAME [down|up]";
        if (w.size() == 3) {
            if (w[2] == "down")
                rt.injectKey(w[1], engine::KeyPhase::Down);
            else if (w[2] == "up")
                rt.injectKey(w[1], engine::KeyPhase::Up);
            else
                return "error: key phase is down or up";
        } else {
            // Without a phase, press and release are injected back to back, with no time advanced
            // between them.
            rt.injectKey(w[1], engine::KeyPhase::Down);
            rt.injectKey(w[1], engine::KeyPhase::Up);
        }
        frames(kFrameMs);
        return "ok";
    }
    if (cmd == "accel") {
        if (!need(4) || !number(w[1], a) || !number(w[2], b) || !number(w[3], c)) return "error: accel X Y Z";
        rt.injectAccelerometer(a, b, c);
        return "ok";
    }
    if (cmd == "orientation") {
        static const char* names[] = {"landscapeLeft",      "landscapeRight", "portrait",
                                      "portraitUpsideDown", "faceUp",         "faceDown"};
        if (!need(2)) return "error: orientation NAME";
        bool known = false;
        for (auto* n : names) known = known || w[1] == n;
        if (!known)
            return "error: orientation is landscapeLeft, landscapeRight, portrait, portraitUpsideDown, "
                   "faceUp or faceDown";
        platform_->orientation = w[1];  // the device has turned: later readings of it agree
        rt.injectOrientation(w[1]);
        frames(kFrameMs);
        return "ok";
    }
    if (cmd == "wheel") {
        if (!need(4) || !number(w[1], a) || !number(w[2], b) || !number(w[3], c))
            return "error: wheel X Y STEPS";
        rt.injectWheel(a, b, c);
        frames(kFrameMs);
        return "ok";
    }
    if (cmd == "system") {
        // What the device tells the app about its life: going to the background, back, or ending.
        static const char* names[] = {"applicationSuspend", "applicationResume", "applicationExit"};
        if (!need(2)) return "error: system applicationSuspend|applicationResume|applicationExit";
        bool known = false;
        for (auto* n : names) known = known || w[1] == n;
        if (!known) return "error: system event is applicationSuspend, applicationResume or applicationExit";
        rt.injectSystem(w[1]);
        // Should the app request its exit during this frame, run still writes this reply before it
        // stops.
        frames(kFrameMs);
        return "ok";
    }
    if (cmd == "goto") {
        if (!need(2)) return "error: goto SCENE";
        if (!rt.scenes().hasScene(w[1])) return "error: no screen named " + w[1];
        engine::SceneOptions options;
        options.time = 0;
        if (!rt.scenes().gotoScene(w[1], options)) return "error: a change of screen is running";
        frames(kFrameMs);
        return "ok";
    }
    if (cmd == "scene") {
        if (!need(1)) return "error: scene takes no arguments";
        return oneLine(nlohmann::json(rt.scenes().currentName()));
    }
    if (cmd == "dump") {
        if (w.size() > 2) return "error: dump [NAME]";
        if (w.size() == 1) return oneLine(dumpObject(rt.stage()));
        // The stage's own name is compared first, so it wins over an object inside it with the
        // same name.
        if (rt.stage().name == w[1]) return oneLine(dumpObject(rt.stage()));
        engine::DisplayObject* o = rt.stage().findByName(w[1]);
        if (!o) return "error: no object named " + w[1];
        return oneLine(dumpObject(*o));
    }
    if (cmd == "settings") {
        if (!need(1)) return "error: settings takes no arguments";
        std::string reason;
        auto text = engine::store::readText(platform_->documentsDirectory() / "userSettings.json", &reason);
        // An empty reason is taken to mean there are no saved settings, answered with null;
        // otherwise the reason is reported.
        if (!text)
            return reason.empty() ? "null" : "error: the settings file cannot be read (" + reason + ")";
        auto t = engine::store::parse(*text, &reason);
        if (!t) return "error: the settings file is not a JSON object (" + reason + ")";
        return t->dump();
    }
    if (cmd == "screenshot") {
        if (!need(2)) return "error: screenshot FILE";
        platform::Pixels px;
        if (!platform_->render(rt, px)) return "error: the frame cannot be rendered";
        std::string why;
        if (!engine::writePNG(w[1], px, &why)) return "error: cannot write " + w[1] + ": " + why;
        return "ok";
    }
    if (cmd == "log") {
        if (!need(1)) return "error: log takes no arguments";
        nlohmann::json arr = nlohmann::json::array();
        for (const auto& entry : platform_->takeLog())
            arr.push_back({{"kind", entry.kind}, {"text", entry.text}});
        return oneLine(arr);
    }
    if (cmd == "set") {
        // Only a minimum is checked, because a JSON value may contain spaces and split into
        // several words.
        if (w.size() < 3) return "error: set NAME VALUE";
        // The value is the rest of the line after NAME (searched after the command word, which may
        // contain the same letters).
        size_t nameAt = line.find(w[1], line.find(cmd) + cmd.size());
        // For "set e 5" the search starts at index 3, past the e of "set", and finds the name at
        // 4. The rest is " 5", whose leading space JSON allows.
        std::string rest = line.substr(nameAt + w[1].size());
        // The false turns exceptions off, so malformed text comes back as a discarded value.
        nlohmann::json value = nlohmann::json::parse(rest, nullptr, false);
        if (value.is_discarded()) return "error: VALUE is not JSON";
        engine::Scene* s = rt.scenes().currentScene();
        std::string why;
        // An empty why covers both a missing scene and an unknown field; a filled one explains why
        // the value was refused.
        if (!s || !s->applyDriverField(w[1], value, why))
            return why.empty() ? "error: the screen has no field " + w[1]
                               : "error: cannot set " + w[1] + ": " + why;
        return "ok";
    }
    return "error: unknown command " + cmd;
}

}  // namespace driver
