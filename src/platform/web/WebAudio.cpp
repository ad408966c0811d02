/*
 * Bridges the app's sound calls to Web Audio: the C++ methods check and clamp their arguments, and
 * the script functions keep the audio state in Module.skelmirAudio. A path goes through bufferFor
 * to a buffer id, and the browser decodes that buffer in the background, so a play asked for
 * earlier waits in the buffer's own list. A channel counts as free while its source is null.
 * Effects and app-made samples search above the reserved channels, while streams may take any of 1
 * to 16. The script state must exist before anything is decoded or played, so the loading, PCM and
 * reserving paths run skelmir_audio_init first.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/render/Resources.h"

// The page's side: one AudioContext, decoded buffers by id, and channels 1..16 each with a gain node
// and the source playing on it.
// clang-format off
EM_JS(void, skelmir_audio_init, (), {
    if (Module.skelmirAudio) return;
    var A = { buffers: [], channels: [], reserved: 0, ctx: null, started: 0 };
    try {
        var C = window.AudioContext || window.webkitAudioContext;
        if (C) A.ctx = new C();
    } catch (e) {
        console.warn("sound: no Web Audio: " + e);
    }
    if (A.ctx) {
        // Seventeen entries, so that a channel number is its own index; the searches begin at 1 or
        // above and leave entry 0 silent.
        for (var i = 0; i <= 16; i++) {
            var g = A.ctx.createGain();
            g.connect(A.ctx.destination);
            A.channels.push({ gain: g, source: null, volume: 1 });
        }
        // Browsers keep audio suspended until the user touches the page.
        var resume = function() { if (A.ctx.state !== "running") A.ctx.resume(); };
        // The listeners capture on the window, so a handler further down that stops the event
        // cannot keep them from hearing it. They stay installed, and a context suspended again
        // later resumes on the next input.
        ["touchend", "mousedown", "keydown"].forEach(function(t) { window.addEventListener(t, resume, true); });
    }
    A.stop = function(ch) {
        var c = A.channels[ch];
        if (c && c.source) {
            try { c.source.stop(); } catch (e) {}
            c.source.onended = null;
            c.source = null;
        }
    };
    A.start = function(ch, id, loop, fadeMs) {
        var c = A.channels[ch], buf = A.buffers[id];
        // A buffer still being decoded, or one whose decoding failed, has no decoded data and is
        // refused before the channel's present sound is stopped.
        if (!c || !buf || !buf.decoded) return false;
        A.stop(ch);
        var s = A.ctx.createBufferSource();
        s.buffer = buf.decoded;
        s.loop = loop;
        s.connect(c.gain);
        var t = A.ctx.currentTime;
        // An earlier fade-out may have left a ramp to zero on this gain; without cancelling it the
        // new sound would fade away too.
        c.gain.gain.cancelScheduledValues(t);
        if (fadeMs > 0) {
            c.gain.gain.setValueAtTime(0, t);
            c.gain.gain.linearRampToValueAtTime(c.volume, t + fadeMs / 1000);
        } else {
            c.gain.gain.setValueAtTime(c.volume, t);
        }
        // The ended event comes late, when the channel may already hold a newer source; the
        // comparison keeps the old one from freeing it.
        s.onended = function() { if (c.source === s) c.source = null; };
        s.start();
        c.source = s;
        A.started++;
        return true;
    };
    // A sound still being decoded (the first play of one loaded just now) starts once it is ready,
    // unless that is too late (lateMs) to belong to what the user did.
    A.startWhenReady = function(id, ch, loop, fadeMs, lateMs) {
        var buf = A.buffers[id];
        if (!buf) return -1;
        if (buf.decoded) return A.start(ch, id, loop, fadeMs) ? ch : -1;
        var asked = performance.now();
        buf.waiting.push(function() {
            // A lateMs of 0 means no limit, as streams ask for; effects pass 250, so one that
            // becomes ready 400 ms after the request is dropped.
            if (lateMs <= 0 || performance.now() - asked <= lateMs) A.start(ch, id, loop, fadeMs);
        });
        return ch;
    };
    Module.skelmirAudio = A;
});
// clang-format on

// clang-format off
EM_JS(int, skelmir_audio_decode, (const unsigned char* data, int size), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx) return -1;
    var id = A.buffers.length;
    var entry = { decoded: null, waiting: [] };
    A.buffers.push(entry);
    var bytes = HEAPU8.slice(data, data + size).buffer;
    A.ctx.decodeAudioData(bytes, function(b) {
        // Set before the waiting calls run, because A.start refuses a buffer without decoded data.
        entry.decoded = b;
        var w = entry.waiting;
        entry.waiting = [];
        w.forEach(function(f) { f(); });
    }, function(e) { console.warn("sound: cannot decode sound " + id + ": " + e); });
    return id;
});
// clang-format on

// The first free channel above the reserved ones.
// clang-format off
EM_JS(int, skelmir_audio_play, (int id), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx) return -1;
    for (var ch = A.reserved + 1; ch <= 16; ch++)
        if (!A.channels[ch].source) return A.startWhenReady(id, ch, false, 0, 250);
    return -1;
});
// clang-format on

// Sound made by the app: copied into a buffer of its own and played once on the first free channel
// above the reserved ones; the buffer goes with its source when it ends.
// clang-format off
EM_JS(int, skelmir_audio_pcm, (const short* data, int count, int rate), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx || count <= 0) return -1;
    var ch = A.reserved + 1;
    while (ch <= 16 && A.channels[ch].source) ch++;
    if (ch > 16) return -1;
    var buf;
    try {
        // createBuffer throws for a sample rate the browser does not support; the caller then gets
        // -1 and the channel is left alone.
        buf = A.ctx.createBuffer(1, count, rate);
    } catch (e) {
        console.warn("sound: cannot make a buffer of " + count + " samples at " + rate + " Hz: " + e);
        return -1;
    }
    var out = buf.getChannelData(0), from = data >> 1;
    for (var i = 0; i < count; i++) out[i] = HEAP16[from + i] / 32768;
    var c = A.channels[ch];
    A.stop(ch);
    var s = A.ctx.createBufferSource();
    s.buffer = buf;
    s.connect(c.gain);
    c.gain.gain.cancelScheduledValues(A.ctx.currentTime);
    c.gain.gain.setValueAtTime(c.volume, A.ctx.currentTime);
    s.onended = function() { if (c.source === s) c.source = null; };
    s.start();
    c.source = s;
    A.started++;
    return ch;
});
// clang-format on

// clang-format off
EM_JS(int, skelmir_audio_stream, (int id, int channel, int loops, int fadeMs), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx) return -1;
    var ch = channel;
    if (ch <= 0) {
        // Unlike the search for effects, this one starts at channel 1 and so may use the reserved
        // channels.
        for (ch = 1; ch <= 16 && A.channels[ch].source; ch++) {}
        if (ch > 16) return -1;
    }
    if (ch > 16) return -1;
    return A.startWhenReady(id, ch, loops !== 0, fadeMs, 0);
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_audio_fade, (int channel, int ms), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx) return;
    var list = channel <= 0 ? A.channels.map(function(_, i) { return i; }) : [channel];
    list.forEach(function(ch) {
        var c = A.channels[ch];
        if (!c || !c.source) return;
        if (ms <= 0) { A.stop(ch); return; }
        var t = A.ctx.currentTime, s = c.source;
        c.gain.gain.cancelScheduledValues(t);
        // The ramp starts from the last scheduled event, so the present gain is pinned at t first.
        // With t = 2 and ms = 500 the gain slides from there to 0 at 2.5 s, and the source stops
        // at that same moment, which frees the channel through onended. c.volume is untouched, so
        // the next start is at full channel volume.
        c.gain.gain.setValueAtTime(c.gain.gain.value, t);
        c.gain.gain.linearRampToValueAtTime(0, t + ms / 1000);
        try { s.stop(t + ms / 1000); } catch (e) {}
    });
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_audio_volume, (int channel, double v), {
    var A = Module.skelmirAudio;
    if (!A || !A.ctx) return;
    var list = channel <= 0 ? A.channels.map(function(_, i) { return i; }) : [channel];
    list.forEach(function(ch) {
        var c = A.channels[ch];
        if (!c) return;
        // Kept even when nothing plays: A.start and the PCM path set the gain from it.
        c.volume = v;
        c.gain.gain.setValueAtTime(v, A.ctx.currentTime);
    });
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_audio_stop_all, (), {
    var A = Module.skelmirAudio;
    if (!A) return;
    for (var ch = 0; ch < A.channels.length; ch++) A.stop(ch);
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_audio_reserve, (int n), {
    if (Module.skelmirAudio) Module.skelmirAudio.reserved = n;
});
// clang-format on

namespace platform {

// Looks the path up first and decodes only on a miss. An id of -1 from a browser without audio is
// remembered, so its message comes once for each path; a file that cannot be read is not
// remembered and is tried again on the next call.
int WebAudio::bufferFor(const std::string& path) {
    auto it = byPath_.find(path);
    if (it != byPath_.end()) return it->second;
    skelmir_audio_init();
    std::ifstream in(engine::resourcePath(path), std::ios::binary);
    if (!in) {
        engine::print("sound: cannot read " + path);
        return -1;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    // Returns before decoding is done, so a valid id does not yet mean that the data can be
    // decoded. The script copies the bytes out of the heap, so the string may go when this method
    // returns.
    int id = skelmir_audio_decode(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    if (id < 0) engine::print("sound: the browser has no audio; " + path + " stays silent");
    byPath_[path] = id;
    return id;
}

int WebAudio::loadSound(const std::string& path) { return bufferFor(path); }

int WebAudio::play(int soundId) { return soundId < 0 ? -1 : skelmir_audio_play(soundId); }

int WebAudio::playPCM(std::span<const std::int16_t> samples, int sampleRate) {
    // Empty spans and rates of zero or less end here, before any audio state is made.
    if (samples.empty() || sampleRate <= 0) return -1;
    skelmir_audio_init();
    return skelmir_audio_pcm(samples.data(), int(samples.size()), sampleRate);
}

void WebAudio::reserveChannels(int n) {
    // At most 15, so that channel 16 is left for effects: a request for 20 becomes 15 and their
    // search starts at 16.
    reserved_ = std::clamp(n, 0, 15);
    skelmir_audio_init();
    skelmir_audio_reserve(reserved_);
}

int WebAudio::playStream(const std::string& path, int channel, int loops, int fadeInMs) {
    int id = bufferFor(path);
    if (id < 0) return -1;
    return skelmir_audio_stream(id, channel, loops, fadeInMs);
}

void WebAudio::fadeOut(int channel, int ms) { skelmir_audio_fade(channel, ms); }

// A channel of 0 or less sets all of them; the volume is held to 0..1, so 1.5 becomes 1.
void WebAudio::setVolume(int channel, double volume) {
    skelmir_audio_volume(channel, std::clamp(volume, 0.0, 1.0));
}

void WebAudio::stopAll() { skelmir_audio_stop_all(); }

}  // namespace platform
