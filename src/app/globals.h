#pragma once
// The settings table shared by the whole app, its file, and the small angle, number and display
// helpers that every instrument, control and screen uses.
#include <optional>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/Store.h"
#include "nav/Receiver.h"

namespace app {

// The one settings table of the run (held by reference everywhere, never copied).
engine::store::Table& settings();
inline constexpr const char* kSettingsFile = "userSettings.json";

void loadSettings();
void saveSettings();
void setDefaultSettings();

// The receivers chosen on the settings screen ("Receivers: Trainer / Realistic"), true for realistic
// ones; absent (a file from before the choice existed) or not a boolean: the trainer's.
inline constexpr const char* kRealisticReceiversKey = "realisticReceivers";
nav::ReceiverMode receiverMode();

// Typed readers: a member that is absent or of the wrong type gives the fallback.
bool settingBool(const std::string& key, bool fallback);
double settingNumber(const std::string& key, double fallback);
std::string settingString(const std::string& key, const std::string& fallback);

// Angle and number functions.
double fix360(double angle);
double reciprocal(double angle);
double roundAndTrunc(double value, int decimals);
int calcBRGTo(double x1, double y1, double x2, double y2);
// "360" for values below 1, zero-padded to three digits below 100, the number itself above.
std::string format3DigitDegrees(double degrees);
double setToWithinLimits(double value, double lower, double upper);
bool withinRange(double angle, double from, double to);

// Numbers in their shortest printed form: 12 (not 12.0), 12.5, -1; the shortest text that reads back
// as the same double (after rounding to nine decimals), never with an exponent.
std::string formatNumber(double value);

// Display helpers.
void setRefPoint(engine::DisplayObject* object, const std::string& pointName);
void removeChildren(engine::Group* group);

// The smallest square, in content units, in which a control takes a finger: 44 points (about 7 mm)
// on a phone held in landscape, where the 750 x 480 layout fills 844 x 390 points (0.8125 points a
// unit, 54.2 units). Controls next to each other stand at least this far apart, centre to centre.
inline constexpr double kMinTouchSize = 55;
// Lets `object` take touches and taps over at least kMinTouchSize square around its artwork (see
// engine::TouchArea for the shares of the growth on each side).
void fitForFinger(engine::DisplayObject& object, double growLeft = 0.5, double growUp = 0.5);

// Shared colour of the blue icon controls.
inline const engine::Color blueBtnColor = engine::Color::rgb(0.45, 0.53, 1.0);

// The degree mark used in every text.
inline constexpr const char* kDeg = "\xC2\xBA";  // "º"

}  // namespace app
