/*
 * Draws, checks and stores the ident, frequencies and tone by which a station is known on the
 * radio. The load functions pass stored settings through the validators, draw a replacement for
 * whatever fails, and write the result back into the same table, so that the next load finds a
 * complete set. Frequencies in MHz are worked on as whole channel numbers, and the same channel
 * tests serve drawing and checking, so a drawn frequency is accepted when it is read back. The
 * code keeps no state of its own; its random draws go through one kept source.
 */
#include "nav/StationRadio.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "random.h"

namespace app::nav {

namespace {

// Frequencies in MHz are 50 kHz channels: twenty to a megahertz.
constexpr int kChannelsPerMHz = 20;
constexpr int kFirstVORChannel = 2160;       // 108.00
constexpr int kLastVORChannel = 2359;        // 117.95
constexpr int kLastLocalizerChannel = 2239;  // 111.95
constexpr int kLowestNDB = 190, kHighestNDB = 535;

std::optional<int> channelOf(double MHz) {
    if (!std::isfinite(MHz)) return std::nullopt;
    const double c = MHz * kChannelsPerMHz;
    const double whole = std::round(c);
    if (std::fabs(c - whole) > 1e-6) return std::nullopt;
    return int(whole);
}

// The tenth of a megahertz of a channel: 108.15 -> 1.
int tenthOf(int channel) { return (channel / 2) % 10; }

// From 108 to 112 MHz the odd tenths are the localizers', the even ones the VORs'.
bool isLocalizerChannel(int c) {
    // Halving the channel first puts both channels of a tenth together: 108.10 (2162) and 108.15
    // (2163) both give 1081, tenth 1, a localizer's; 108.20 (2164) gives 1082, tenth 2, a VOR's.
    return c >= kFirstVORChannel && c <= kLastLocalizerChannel && tenthOf(c) % 2 == 1;
}
bool isVORChannel(int c) { return c >= kFirstVORChannel && c <= kLastVORChannel && !isLocalizerChannel(c); }

int draw(int lo, int hi) { return random::keptSource().randomInt(lo, hi); }

std::string randomIdent() {
    std::string s;
    for (int i = 0; i < 3; ++i) s += char('A' + draw(0, 25));
    return s;
}

// Localizer channels are thrown back and drawn again rather than shifted to a neighbour, which
// would favour that neighbour. They are 40 of the 200 channels in the range, so few draws are
// repeated.
double randomVOR() {
    for (;;) {
        const int c = draw(kFirstVORChannel, kLastVORChannel);
        if (isVORChannel(c)) return double(c) / kChannelsPerMHz;
    }
}

double randomLocalizerMHz() {
    for (;;) {
        const int c = draw(kFirstVORChannel, kLastLocalizerChannel);
        if (isLocalizerChannel(c)) return double(c) / kChannelsPerMHz;
    }
}

// A member of the table if it is there; the caller checks its value.
const engine::store::Table* member(const engine::store::Table& t, const std::string& key) {
    if (!t.is_object()) return nullptr;
    auto it = t.find(key);
    return it == t.end() ? nullptr : &*it;
}

// The string or number under key when it passes `valid`; otherwise nothing, with a diagnostic when
// something else was stored there.
std::optional<std::string> validString(const engine::store::Table& t, const std::string& key,
                                       bool (*valid)(const std::string&)) {
    const engine::store::Table* v = member(t, key);
    if (!v) return std::nullopt;
    // The type is tested before the value is fetched, so a number stored under an ident's key is
    // reported and replaced like a malformed ident.
    if (v->is_string() && valid(v->get<std::string>())) return v->get<std::string>();
    engine::print("settings: " + key + " is not a station ident; a new one is drawn");
    return std::nullopt;
}

std::optional<double> validNumber(const engine::store::Table& t, const std::string& key,
                                  bool (*valid)(double)) {
    const engine::store::Table* v = member(t, key);
    if (!v) return std::nullopt;
    if (v->is_number() && valid(v->get<double>())) return v->get<double>();
    engine::print("settings: " + key + " is not a valid value for it; a new one is drawn");
    return std::nullopt;
}

}  // namespace

std::string NavaidIdentity::frequencyText() const {
    char buf[32];
    // Drawn and loaded NDB frequencies are whole, so the one-decimal form serves only an identity
    // filled in some other way.
    if (kind == NavaidKind::NDB)
        std::snprintf(buf, sizeof buf, frequency == std::floor(frequency) ? "%.0f" : "%.1f", frequency);
    else
        std::snprintf(buf, sizeof buf, "%.2f", frequency);
    return buf;
}

// Every kind other than NDB, Localizer included, yields the VOR identity.
NavaidIdentity StationRadio::as(NavaidKind kind) const {
    if (kind == NavaidKind::NDB) return {NavaidKind::NDB, ident, NDBkHz, NDBToneHz};
    return {NavaidKind::VOR, ident, VORMHz, kVORToneHz};
}

bool isIdent(const std::string& ident) {
    if (ident.size() != 3) return false;
    for (char c : ident)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

bool isVORFrequency(double MHz) {
    auto c = channelOf(MHz);
    return c && isVORChannel(*c);
}

bool isLocalizerFrequency(double MHz) {
    auto c = channelOf(MHz);
    return c && isLocalizerChannel(*c);
}

bool isNDBFrequency(double kHz) {
    return std::isfinite(kHz) && kHz == std::floor(kHz) && kHz >= kLowestNDB && kHz <= kHighestNDB;
}

bool isNDBTone(double Hz) { return Hz == kNDBLowToneHz || Hz == kVORToneHz; }

StationRadio randomStationRadio(const StationRadio* avoid) {
    StationRadio r;
    // Each value is redrawn on its own until it differs from the other station's; without a
    // station to avoid, one pass is enough. The tone may repeat.
    do r.ident = randomIdent();
    while (avoid && r.ident == avoid->ident);
    do r.VORMHz = randomVOR();
    while (avoid && r.VORMHz == avoid->VORMHz);
    do r.NDBkHz = draw(kLowestNDB, kHighestNDB);
    while (avoid && r.NDBkHz == avoid->NDBkHz);
    r.NDBToneHz = draw(0, 1) == 1 ? kVORToneHz : kNDBLowToneHz;
    return r;
}

NavaidIdentity randomLocalizer() {
    return {NavaidKind::Localizer, randomIdent(), randomLocalizerMHz(), kVORToneHz};
}

StationRadio loadStationRadio(engine::store::Table& t, const std::string& prefix, const StationRadio* avoid) {
    // What is missing or unusable is drawn, the rest kept as stored; nothing is drawn for a station
    // that has all it needs.
    auto ident = validString(t, prefix + "Ident", isIdent);
    auto vor = validNumber(t, prefix + "VORMHz", isVORFrequency);
    auto ndb = validNumber(t, prefix + "NDBkHz", isNDBFrequency);
    auto tone = validNumber(t, prefix + "NDBToneHz", isNDBTone);
    StationRadio r;
    if (ident && vor && ndb && tone) {
        r = {*ident, *vor, *ndb, *tone};
    } else {
        // A full station is drawn even when one value is missing, and only the gaps are filled
        // from it. A stored value is kept even if it equals that of the station to avoid.
        const StationRadio drawn = randomStationRadio(avoid);
        r = {ident.value_or(drawn.ident), vor.value_or(drawn.VORMHz), ndb.value_or(drawn.NDBkHz),
             tone.value_or(drawn.NDBToneHz)};
    }
    storeStationRadio(t, prefix, r);
    return r;
}

void storeStationRadio(engine::store::Table& t, const std::string& prefix, const StationRadio& r) {
    // Named keys need an object, so a table holding anything else is replaced by an empty one; in
    // an existing object the other keys stay untouched.
    if (!t.is_object()) t = engine::store::Table::object();
    t[prefix + "Ident"] = r.ident;
    t[prefix + "VORMHz"] = r.VORMHz;
    t[prefix + "NDBkHz"] = r.NDBkHz;
    t[prefix + "NDBToneHz"] = r.NDBToneHz;
}

NavaidIdentity loadLocalizerRadio(engine::store::Table& t) {
    auto ident = validString(t, "ILSIdent", isIdent);
    auto MHz = validNumber(t, "ILSLocalizerMHz", isLocalizerFrequency);
    // The empty ident and zero frequency are only placeholders: if either value is missing, the
    // block below sets both fields before they are stored.
    NavaidIdentity r{NavaidKind::Localizer, ident.value_or(""), MHz.value_or(0), kVORToneHz};
    if (!ident || !MHz) {
        const NavaidIdentity drawn = randomLocalizer();
        r.ident = ident.value_or(drawn.ident);
        r.frequency = MHz.value_or(drawn.frequency);
    }
    if (!t.is_object()) t = engine::store::Table::object();
    t["ILSIdent"] = r.ident;
    t["ILSLocalizerMHz"] = r.frequency;
    return r;
}

}  // namespace app::nav
