// assetgen_sounds: synthesises the app's three sound effects as 44.1 kHz, 16-bit mono PCM WAV files.
//
//   assetgen_sounds SOUNDS_DIR
//
// success.wav  a bright rising three-note chime (C6, E6, G6), about 0.45 s
// fail.wav     a short low buzz that sags in pitch, about 0.3 s
// knobClick.wav a crisp mechanical detent click, about 35 ms
//
// Everything is computed (no samples are read), and the noise comes from a fixed-seed generator,
// so the files are the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Noise {
    uint32_t state = 0x2545F491u;
    double next() {  // uniform in [-1, 1)
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 23) - 1.0;
    }
};

std::vector<double> silence(double seconds) { return std::vector<double>(size_t(seconds * kRate), 0.0); }

// A bell-like note: a few partials, each with its own exponential decay, and a 2 ms attack.
void addBell(std::vector<double>& buf, double start, double freq, double gain, double decay) {
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 1.8}, {3.01, 0.18, 2.6}, {4.2, 0.08, 3.5}};
    size_t s0 = size_t(start * kRate);
    for (size_t i = s0; i < buf.size(); ++i) {
        double t = double(i - s0) / kRate;
        double attack = std::min(1.0, t / 0.002);
        double v = 0;
        for (auto& p : partials)
            v += p[1] * std::exp(-t * decay * p[2]) * std::sin(2 * kPi * freq * p[0] * t);
        buf[i] += gain * attack * v;
    }
}

std::vector<double> makeSuccess() {
    std::vector<double> buf = silence(0.45);
    addBell(buf, 0.000, 1046.50, 0.32, 9.0);  // C6
    addBell(buf, 0.075, 1318.51, 0.30, 8.5);  // E6
    addBell(buf, 0.150, 1567.98, 0.34, 7.5);  // G6
    // Fade the tail so that the file ends in silence.
    for (size_t i = 0; i < buf.size(); ++i) {
        double left = double(buf.size() - i) / kRate;
        if (left < 0.04) buf[i] *= left / 0.04;
    }
    return buf;
}

std::vector<double> makeFail() {
    std::vector<double> buf = silence(0.32);
    double phase = 0, lp = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
        double t = double(i) / kRate;
        double f = 118.0 - 30.0 * t / 0.32;  // sags from 118 Hz to 88 Hz
        phase += f / kRate;
        phase -= std::floor(phase);
        double saw = 2 * phase - 1;
        double square = phase < 0.5 ? 1.0 : -1.0;
        double raw = 0.6 * saw + 0.4 * square;
        lp += (raw - lp) * 0.18;  // one-pole low-pass takes the edge off the buzz
        double env = std::min(1.0, t / 0.006) * std::min(1.0, (0.32 - t) / 0.05);
        double tremolo = 0.85 + 0.15 * std::sin(2 * kPi * 22 * t);
        buf[i] = 0.55 * lp * env * tremolo;
    }
    return buf;
}

std::vector<double> makeKnobClick() {
    std::vector<double> buf = silence(0.035);
    Noise noise;
    // Two strikes: the detent lets go, then the knob lands in the next notch.
    const double strikes[][2] = {{0.0, 1.0}, {0.009, 0.55}};
    for (auto& s : strikes) {
        size_t s0 = size_t(s[0] * kRate);
        double hp = 0, prev = 0;
        for (size_t i = s0; i < buf.size(); ++i) {
            double t = double(i - s0) / kRate;
            double n = noise.next();
            hp = 0.7 * (hp + n - prev);  // high-passed noise: the sharp tick
            prev = n;
            double tick = hp * std::exp(-t / 0.0009);
            double body = 0.5 * std::sin(2 * kPi * 2400 * t) * std::exp(-t / 0.0025) +
                          0.3 * std::sin(2 * kPi * 4700 * t) * std::exp(-t / 0.0015) +
                          0.2 * std::sin(2 * kPi * 900 * t) * std::exp(-t / 0.004);
            buf[i] += s[1] * 0.7 * (0.6 * tick + body);
        }
    }
    return buf;
}

bool writeWav(const std::string& path, const std::vector<double>& samples) {
    std::vector<int16_t> pcm(samples.size());
    double peak = 0;
    for (double v : samples) peak = std::max(peak, std::fabs(v));
    double gain = peak > 0 ? 0.8 / peak : 1.0;  // every effect peaks at the same level, with headroom
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i] * gain, -1.0, 1.0) * 32767));

    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                              (unsigned char)(v >> 24)};
        f.write(reinterpret_cast<char*>(b), 4);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
        f.write(reinterpret_cast<char*>(b), 2);
    };
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (int16_t v : pcm) u16(uint16_t(v));
    if (!f) {
        std::fprintf(stderr, "assetgen_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen_sounds SOUNDS_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = writeWav(dir + "/success.wav", makeSuccess());
    ok = writeWav(dir + "/fail.wav", makeFail()) && ok;
    ok = writeWav(dir + "/knobClick.wav", makeKnobClick()) && ok;
    return ok ? 0 : 1;
}
