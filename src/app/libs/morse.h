#pragma once
// A station's ident in Morse code, made as sound by the app itself: a sine tone keyed on and off at
// the standard proportions (a dash is three dots, one dot between the elements of a letter, three
// between letters, seven between words), each element faded in and out over a few milliseconds so
// that it does not click. Navigation stations key their idents slowly, about seven words a minute.
#include <cstdint>
#include <string>
#include <vector>

namespace app::morse {

inline constexpr double kIdentWordsPerMinute = 7;
inline constexpr int kSampleRate = 44100;
inline constexpr double kRampSeconds = 0.005;
inline constexpr double kAmplitude = 0.45;  // of full scale

// The code of a letter or digit (".-" for A); empty for anything else.
std::string code(char c);
// The length of a dot at a speed in words a minute, by the word "PARIS" (50 dots): 1.2 / wpm seconds.
double dotSeconds(double wordsPerMinute);

// The keying of a text: tone on or off, for how long. Letters and digits only; a space is a word gap;
// other characters are left out.
struct Element {
    bool on = false;
    double seconds = 0;
};
std::vector<Element> keying(const std::string& text, double wordsPerMinute = kIdentWordsPerMinute);
// Seconds from the first tone to the end of the last.
double duration(const std::vector<Element>& keying);

// The text keyed as 16-bit mono samples of a tone of toneHz, with a dot's silence after the last
// element.
std::vector<std::int16_t> synthesize(const std::string& text, double toneHz,
                                     double wordsPerMinute = kIdentWordsPerMinute,
                                     int sampleRate = kSampleRate);

}  // namespace app::morse
