/*
 * Turns text into tone-on and tone-off lengths and then into sound samples. A table gives the dots
 * and dashes of one character, keying joins them with the gaps between, and synthesize renders
 * that list as a faded sine wave. Element and gap lengths are multiples of one dot, so the speed
 * enters only through dotSeconds. Nothing is kept from one call to the next.
 */
#include "libs/morse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Geometry.h"

namespace app::morse {

std::string code(char c) {
    static const char* const letters[26] = {
        ".-", "-...", "-.-.", "-..",  ".",   "..-.", "--.", "....", "..",   ".---", "-.-",  ".-..", "--",
        "-.", "---",  ".--.", "--.-", ".-.", "...",  "-",   "..-",  "...-", ".--",  "-..-", "-.--", "--.."};
    static const char* const digits[10] = {"-----", ".----", "..---", "...--", "....-",
                                           ".....", "-....", "--...", "---..", "----."};
    // The character tests below are undefined for a negative char, which a byte of UTF-8 text can
    // be.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return letters[std::toupper(u) - 'A'];
    if (std::isdigit(u)) return digits[u - '0'];
    return "";
}

// A speed of zero or less counts as one word a minute, a dot of 1.2 seconds, so there is no
// division by zero.
double dotSeconds(double wordsPerMinute) { return 1.2 / (wordsPerMinute > 0 ? wordsPerMinute : 1); }

std::vector<Element> keying(const std::string& text, double wpm) {
    const double dot = dotSeconds(wpm);
    std::vector<Element> out;
    // The gap before the next element, grown by letter and word breaks; none before the first.
    double gap = 0;
    for (char c : text) {
        if (c == ' ') {
            // Set, not added: several spaces in a row still make one gap of seven dots, and
            // leading or trailing spaces make none.
            if (!out.empty()) gap = 7 * dot;
            continue;
        }
        const std::string k = code(c);
        if (k.empty()) continue;
        // The larger value keeps a word gap from shrinking to a letter gap. A skipped character
        // leaves the gap as it was.
        if (!out.empty()) gap = std::max(gap, 3 * dot);
        for (char e : k) {
            if (gap > 0) out.push_back({false, gap});
            out.push_back({true, (e == '-' ? 3 : 1) * dot});
            gap = dot;
        }
    }
    return out;
}

double duration(const std::vector<Element>& keying) {
    double t = 0;
    for (const auto& e : keying) t += e.seconds;
    return t;
}

std::vector<std::int16_t> synthesize(const std::string& text, double toneHz, double wpm, int sampleRate) {
    const auto keys = keying(text, wpm);
    if (keys.empty()) return {};
    const double rate = sampleRate > 0 ? sampleRate : kSampleRate;
    // At 7 words a minute and 44100 samples a second a dot is 7560 samples, so "E" gives 15120:
    // the tone and the silent dot after it.
    const size_t total = size_t(std::lround((duration(keys) + dotSeconds(wpm)) * rate));
    std::vector<std::int16_t> out(total, 0);
    const double ramp = kRampSeconds * rate;
    const double w = 2 * engine::kPi * toneHz / rate;
    // Element boundaries are placed from the running time so that rounding never adds up.
    double t = 0;
    for (const auto& e : keys) {
        const size_t from = size_t(std::lround(t * rate));
        t += e.seconds;
        const size_t to = std::min(total, size_t(std::lround(t * rate)));
        if (e.on) {
            const double n = double(to - from);
            for (size_t i = from; i < to; ++i) {
                const double k = double(i - from);
                // A raised-cosine fade at both ends of the element.
                double env = 1;
                if (k < ramp) env = 0.5 - 0.5 * std::cos(engine::kPi * k / ramp);
                // Taking the lower fade keeps an element shorter than two ramps from jumping in
                // level where they overlap.
                if (n - k < ramp) env = std::min(env, 0.5 - 0.5 * std::cos(engine::kPi * (n - k) / ramp));
                // The phase runs on through the gaps: every element starts where a steady tone would be.
                out[i] = std::int16_t(std::lround(32767 * kAmplitude * env * std::sin(w * double(i))));
            }
        }
    }
    return out;
}

}  // namespace app::morse
