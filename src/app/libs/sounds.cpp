/*
 * Looks up sounds by name and plays them on the current runtime's platform, or does nothing when
 * there is none. Effects, Morse idents and streams share one state object that holds loaded ids,
 * the active stream and the channels in use. Each entry point checks its on/off switch first, then
 * gets the device through audio(), which also sets the channels aside.
 */
#include "libs/sounds.h"

#include <map>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "libs/morse.h"

namespace app::sounds {

// These switches are read only when something is about to start; clearing one does not silence
// what already sounds.
bool isSoundOn = true;
bool isMusicOn = true;

namespace {

const std::map<std::string, std::string>& soundTable() {
    static const std::map<std::string, std::string> table = {
        {"success", "sounds/success.wav"},
        {"fail", "sounds/fail.wav"},
        {"knobClick", "sounds/knobClick.wav"},
    };
    return table;
}

struct State {
    std::map<std::string, int> loaded;  // name -> sound id (-1: could not be loaded; not retried)
    bool reserved = false;
    int streamChannel = 1;
    std::string currentStream;
    int morseChannel = -1;  // where the last ident was keyed
};

State& state() {
    static State s;
    return s;
}

platform::Audio* audio() {
    if (!engine::Runtime::hasCurrent() || !engine::rt().platform()) return nullptr;
    auto* a = &engine::rt().platform()->audio();
    // Done at the first use, because the platform may not exist earlier, and once until reset()
    // clears the mark.
    if (!state().reserved) {
        a->reserveChannels(2);
        state().reserved = true;
    }
    return a;
}

// The pointer leads into the static table, so it stays valid for the rest of the run; null means
// an unknown name.
const std::string* fileOf(const std::string& name) {
    auto it = soundTable().find(name);
    if (it == soundTable().end()) {
        engine::print("sounds: no such sound: " + name);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

int play(const std::string& name) {
    if (!isSoundOn) return -1;
    const std::string* file = fileOf(name);
    if (!file) return -1;
    auto* a = audio();
    if (!a) return -1;
    auto& loaded = state().loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        int id = a->loadSound(*file);
        if (id < 0) engine::print("sounds: cannot load " + *file);
        // A failed load is stored too, so its message is printed once and later calls return at
        // the check below.
        it = loaded.emplace(name, id).first;
    }
    if (it->second < 0) return -1;
    return a->play(it->second);
}

int playMorse(const std::string& ident, double toneHz) {
    if (!isSoundOn) return -1;
    auto* a = audio();
    if (!a) return -1;
    const auto samples = morse::synthesize(ident, toneHz);
    // Text without a letter or digit ends here, before the previous ident is cut off.
    if (samples.empty()) return -1;
    auto& s = state();
    if (s.morseChannel > 0) a->fadeOut(s.morseChannel, 0);
    s.morseChannel = a->playPCM(samples, morse::kSampleRate);
    return s.morseChannel;
}

void playStream(const std::string& name, bool restart) {
    if (!isMusicOn) return;
    const std::string* file = fileOf(name);
    if (!file) return;
    auto* a = audio();
    if (!a) return;
    auto& s = state();
    // Asking again for the current stream lets it run on without a break, unless a restart is
    // wanted.
    if (*file == s.currentStream && !restart) return;
    a->fadeOut(s.streamChannel, 1000);
    // The channels alternate between 1 and 2, so the old stream fades out over a second while the
    // new one fades in. The first stream of a run plays on 2.
    s.streamChannel = s.streamChannel == 1 ? 2 : 1;
    a->setVolume(s.streamChannel, 0.5);
    a->playStream(*file, s.streamChannel, -1, 1000);
    s.currentStream = *file;
}

void stop() {
    // Forgetting the name lets the same stream be started again later without restart.
    state().currentStream.clear();
    if (auto* a = audio()) a->stopAll();
}

void reset() {
    state() = State{};
    isSoundOn = true;
    isMusicOn = true;
}

}  // namespace app::sounds
