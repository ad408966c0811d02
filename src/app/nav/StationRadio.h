#pragma once
// Who a station is on the radio: its three-letter ident, the frequency a pilot tunes and the tone in
// which it keys its ident in Morse.
//
// A station of the VOR/NDB trainer is a VOR or an NDB as its display's face says, so it carries a
// frequency for each (VOR 108.00-117.95 MHz on the VOR channels, NDB 190-535 kHz, its ident keyed at
// 400 or 1020 Hz); the ILS trainer's localizer has one (108.10-111.95 MHz, odd tenths) and keys at
// 1020 Hz like a VOR. Each is drawn at random once and kept in the settings with its station, under
// keys of its own: a settings file from before idents existed still loads, and the stations get
// theirs the first time they are shown.
#include <optional>
#include <string>

#include "engine/Store.h"

namespace app::nav {

enum class NavaidKind { VOR, NDB, Localizer };

// What a receiver tuned to a station shows and hears of it.
struct NavaidIdentity {
    NavaidKind kind = NavaidKind::VOR;
    std::string ident;     // "ABC"
    double frequency = 0;  // MHz (VOR, localizer) or kHz (NDB)
    double toneHz = 1020;  // of the Morse ident
    // "113.45", "109.30", "352" (kHz without decimals where they are whole).
    std::string frequencyText() const;
    // The unit of the frequency: "MHz" or "kHz".
    const char* unit() const { return kind == NavaidKind::NDB ? "kHz" : "MHz"; }
};

// A VOR/NDB trainer station's radio.
struct StationRadio {
    std::string ident;
    double VORMHz = 0;
    double NDBkHz = 0;
    double NDBToneHz = 1020;
    NavaidIdentity as(NavaidKind kind) const;  // VOR or NDB
};

// The tone every VOR and localizer keys its ident in; an NDB keys in one of the two.
inline constexpr double kVORToneHz = 1020;
inline constexpr double kNDBLowToneHz = 400;

// Valid values, as the settings are checked when they are read back.
bool isIdent(const std::string& ident);  // three capital letters
bool isVORFrequency(double MHz);         // a 50 kHz VOR channel from 108.00 to 117.95
bool isLocalizerFrequency(double MHz);   // 108.10 to 111.95 with an odd tenth
bool isNDBFrequency(double kHz);         // whole kHz from 190 to 535
bool isNDBTone(double Hz);               // 400 or 1020

// Drawn from the app's random source. `avoid`: a station whose ident and frequencies are not to be
// repeated (the other station of the trainer).
StationRadio randomStationRadio(const StationRadio* avoid = nullptr);
NavaidIdentity randomLocalizer();

// Reads a station's radio from the settings under `prefix` ("nav1" reads "nav1Ident", "nav1VORMHz",
// "nav1NDBkHz" and "nav1NDBToneHz"). Anything absent or not valid is drawn afresh and written into
// the table (it goes to the file with the next save); a value that was there but not valid is
// reported. `avoid` as above, for what is drawn.
StationRadio loadStationRadio(engine::store::Table& table, const std::string& prefix,
                              const StationRadio* avoid = nullptr);
void storeStationRadio(engine::store::Table& table, const std::string& prefix, const StationRadio& radio);
// The localizer's, under "ILSIdent" and "ILSLocalizerMHz".
NavaidIdentity loadLocalizerRadio(engine::store::Table& table);

}  // namespace app::nav
