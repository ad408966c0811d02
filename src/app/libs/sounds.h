#pragma once
// Plays the app's sound effects by name ("success", "fail", "knobClick"); each file is loaded once on
// first use. Two channels are kept for looping streams that cross-fade.
#include <string>

namespace app::sounds {

extern bool isSoundOn;
extern bool isMusicOn;

// Plays a short effect; gives the channel, or -1 when nothing plays.
int play(const std::string& name);
void playStream(const std::string& name, bool restart = false);
void stop();
// Forgets loaded sounds and the current stream (a new run in tests).
void reset();

}  // namespace app::sounds
