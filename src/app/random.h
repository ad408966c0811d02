#pragma once
// The one source of randomness of the app. Start-up seeds it from the clock; tests and the automation
// driver (`--seed N`) fix the seed so that a run can be repeated exactly. The draws are computed here
// from the generator's raw output, not by the standard library's distributions, so a seed gives the
// same numbers with every compiler and library.
#include <cstdint>

namespace app::random {

void seed(std::uint32_t value);
// Seeds from the wall clock (start-up of the app).
void seedFromClock();
// A whole number drawn uniformly from lo to hi, both included; lo when hi < lo.
int randomInt(int lo, int hi);
// True or false with equal chance.
bool coinFlip();

}  // namespace app::random
