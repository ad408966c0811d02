#pragma once
// Plays the app's sound effects by name ("success", "fail", "knobClick"); each file is loaded once on
// first use. Two channels are kept for looping streams that cross-fade.
#include <string>

namespace app::sounds {

extern bool isSoundOn;
extern bool isMusicOn;

// Plays a short effect; gives the channel, or -1 when nothing plays.
int play(const std::string& name);
// Keys a station's ident in Morse at the tone given (made by the app, about 7 words a minute), like
// an effect: silent while sound is off. A new ident cuts off the one still sounding.
int playMorse(const std::string& ident, double toneHz);
void playStream(const std::string& name, bool restart = false);
void stop();
// Forgets loaded sounds and the current stream (a new run in tests).
void reset();

}  // namespace app::sounds
