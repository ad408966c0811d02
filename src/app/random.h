#pragma once
// The one source of randomness of the app. Start-up seeds it from the clock; tests and the automation
// driver (`--seed N`) fix the seed so that a run can be repeated exactly. The draws are computed here
// from the generator's raw output, not by the standard library's distributions, so a seed gives the
// same numbers with every compiler and library.
//
// A `Source` is the same arithmetic on a generator of its own: an exercise's start is drawn from a
// Source seeded with the attempt's seed (itself drawn from the app's source), so the same seed gives
// the same start on any device, whatever else the app drew before.
#include <cstdint>
#include <random>

namespace app::random {

class Source {
   public:
    explicit Source(std::uint32_t seed = 5489u) : g_(seed) {}
    void seed(std::uint32_t value) { g_.seed(value); }
    // A whole number drawn uniformly from lo to hi, both included; lo when hi < lo.
    int randomInt(int lo, int hi);
    // True or false with equal chance.
    bool coinFlip() { return randomInt(0, 1) == 1; }
    // Minus one or plus one with equal chance.
    int randomSign() { return coinFlip() ? 1 : -1; }
    // A raw 32-bit draw.
    std::uint32_t next() { return std::uint32_t(g_()); }

   private:
    std::mt19937 g_;
};

void seed(std::uint32_t value);
// Seeds from the wall clock (start-up of the app).
void seedFromClock();
// A whole number drawn uniformly from lo to hi, both included; lo when hi < lo.
int randomInt(int lo, int hi);
// True or false with equal chance.
bool coinFlip();
// A fresh seed for something that draws from a Source of its own (an exercise's start).
std::uint32_t newSeed();
// A second stream from the same seed, for what is drawn once and then kept (the stations' idents and
// frequencies): drawing those never shifts what the app's source draws next (the test mode).
Source& keptSource();

}  // namespace app::random
