#include "globals.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "UIComponents/DisplayQuickMessage.h"
#include "engine/Log.h"
#include "libs/sounds.h"

namespace app {

engine::store::Table& settings() {
    static engine::store::Table table = engine::store::Table::object();
    return table;
}

// The twelve defaults, into the table only.
static void setDefaultValues() {
    auto& s = settings();
    if (!s.is_object()) s = engine::store::Table::object();
    s["soundOn"] = true;
    s["panelIsCompactView"] = false;
    s["panelOnRight"] = true;
    s["applyWind"] = true;
    s["showContrail"] = true;
    s["HDG"] = 0;
    s["windDirection"] = 0;
    s["windSpeed"] = 0;
    s["VOR1SectorsVisibile"] = true;
    s["VOR2SectorsVisibile"] = false;
    s["nav1OBS"] = 0;
    s["nav2OBS"] = 90;
}

namespace {

// Whether the user has been told that saving fails; a save that works again ends it, so that a new
// failure later in the run is told again.
bool g_toldSaveFails = false;

void writeSettingsFile() {
    std::string why;
    if (engine::store::save(settings(), kSettingsFile, &why)) {
        g_toldSaveFails = false;
        return;
    }
    // The store has said why on stderr; on screen once, not at every knob turned.
    if (g_toldSaveFails) return;
    g_toldSaveFails = true;
    DisplayNotice("Settings could not be saved: " + why);
}

}  // namespace

void setDefaultSettings() {
    setDefaultValues();
    writeSettingsFile();
}

void loadSettings() {
    g_toldSaveFails = false;  // a new run
    engine::store::removeStaleTemporaries(kSettingsFile);
    engine::store::LoadStatus status{};
    auto loaded = engine::store::load(kSettingsFile, &status);
    if (loaded) {
        settings() = std::move(*loaded);
    } else if (status == engine::store::LoadStatus::Unreadable) {
        // The file is there but we cannot read it: run on the defaults without writing them over it.
        engine::print("settings: " + std::string(kSettingsFile) +
                      " cannot be read; the defaults are used and the file is left as it is");
        settings() = engine::store::Table::object();
        setDefaultValues();
    } else {
        settings() = engine::store::Table::object();
        setDefaultSettings();
    }
    auto it = settings().find("soundOn");
    if (it != settings().end()) {
        if (it->is_boolean()) {
            sounds::isSoundOn = it->get<bool>();
            sounds::isMusicOn = it->get<bool>();
        } else {
            engine::print("settings: soundOn is not a boolean; sound stays on");
        }
    }
    auto receivers = settings().find(kRealisticReceiversKey);
    if (receivers != settings().end() && !receivers->is_boolean())
        engine::print(std::string("settings: ") + kRealisticReceiversKey +
                      " is not a boolean; the trainer's receivers are used");
}

void saveSettings() {
    // Only when no table is held; an empty table is the user's table and is written as it is.
    if (!settings().is_object()) {
        setDefaultSettings();
        return;
    }
    writeSettingsFile();
}

nav::ReceiverMode receiverMode() {
    return settingBool(kRealisticReceiversKey, false) ? nav::ReceiverMode::Realistic
                                                      : nav::ReceiverMode::Trainer;
}

bool settingBool(const std::string& key, bool fallback) {
    auto it = settings().find(key);
    return (it != settings().end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

double settingNumber(const std::string& key, double fallback) {
    auto it = settings().find(key);
    if (it == settings().end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}

std::string settingString(const std::string& key, const std::string& fallback) {
    auto it = settings().find(key);
    return (it != settings().end() && it->is_string()) ? it->get<std::string>() : fallback;
}

double fix360(double angle) {
    if (!std::isfinite(angle)) return 0;
    double r = std::fmod(angle, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r -= 360.0;  // -1e-20 + 360 rounds to 360
    return r == 0 ? 0 : r;       // no negative zero
}

double reciprocal(double angle) {
    double r = angle + 180;
    if (r > 359)
        r -= 360;
    else if (r < 0)
        r += 360;
    return r;
}

double roundAndTrunc(double value, int decimals) {
    double f = std::pow(10.0, decimals);
    double r = std::floor(value * f + 0.5) / f;
    return r == 0 ? 0 : r;
}

int calcBRGTo(double x1, double y1, double x2, double y2) {
    return int(std::floor(engine::toDegrees(std::atan2(y1 - y2, x1 - x2))));
}

std::string format3DigitDegrees(double degrees) {
    if (degrees < 1) return "360";
    if (degrees < 10) return "00" + formatNumber(degrees);
    if (degrees < 100) return "0" + formatNumber(degrees);
    return formatNumber(degrees);
}

double setToWithinLimits(double value, double lower, double upper) {
    if (value > upper) return upper;
    if (value < lower) return lower;
    return value;
}

bool withinRange(double angle, double from, double to) {
    angle = fix360(angle);
    from = fix360(from);
    to = fix360(to);
    if (from < to) return from < angle && angle < to;
    if (to < from) return angle > from || angle < to;
    return false;
}

namespace {

// The fewest significant digits that read back as the same double, in scientific notation.
std::string shortestScientific(double value) {
    char buf[40];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return std::string(buf, res.ptr);
#else
    // Standard libraries without floating-point to_chars (the browser build's): try each precision
    // until the text reads back exactly; 17 significant digits always do.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
        if (digits == 17 || std::strtod(buf, nullptr) == value) break;
    }
    return buf;
#endif
}

}  // namespace

std::string formatNumber(double value) {
    if (!std::isfinite(value)) return "0";
    // Below ten million a double still resolves nine decimals: round to them first, which hides the
    // binary noise of sums (0.1 + 0.2) and keeps every rounding the app asks for.
    if (std::fabs(value) < 1e7) value = std::round(value * 1e9) / 1e9;
    if (value == 0) return "0";  // no "-0"
    // The shortest digits that read back as the same double, then written out without an exponent
    // (fixed notation of the library would print every binary digit of a large value instead).
    std::string sci = shortestScientific(value);  // "-8.8411917e+06"
    size_t e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    std::string out = sci[0] == '-' ? "-" : "";
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0." + std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        out += digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    }
    return out;
}

void setRefPoint(engine::DisplayObject* object, const std::string& pointName) {
    if (!object) return;
    struct Ref {
        const char* name;
        double x, y;
    };
    static const Ref refs[] = {{"center", 0.5, 0.5},  {"centerLeft", 0, 0.5},   {"centerRight", 1, 0.5},
                               {"topCenter", 0.5, 0}, {"bottomCenter", 0.5, 1}, {"topLeft", 0, 0},
                               {"topRight", 1, 0},    {"bottomLeft", 0, 1},     {"bottomRight", 1, 1}};
    for (const auto& r : refs) {
        if (pointName == r.name) {
            object->anchorX = r.x;
            object->anchorY = r.y;
            object->touchVersion();
            return;
        }
    }
}

void removeChildren(engine::Group* group) {
    if (!group) return;
    size_t n = group->numChildren();
    for (size_t i = 0; i < n && group->numChildren() > 0; ++i) group->removeAt(0);
}

void fitForFinger(engine::DisplayObject& object, double growLeft, double growUp) {
    object.touchArea = {kMinTouchSize, kMinTouchSize, growLeft, growUp};
}

}  // namespace app
