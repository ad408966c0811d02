#include "random.h"

#include <chrono>

namespace app::random {

namespace {
Source& appSource() {
    static Source s(5489u);
    return s;
}
}  // namespace

int Source::randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Rejection keeps every value equally likely: draws from the incomplete last block are redrawn.
    const std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo)) + 1;
    const std::uint64_t range = std::uint64_t(std::mt19937::max()) + 1;  // 2^32
    const std::uint64_t limit = range - range % span;
    std::uint64_t r;
    do r = g_();
    while (r >= limit);
    return int(std::int64_t(lo) + std::int64_t(r % span));
}

Source& keptSource() {
    static Source s(5489u ^ 0x9e3779b9u);
    return s;
}

void seed(std::uint32_t value) {
    appSource().seed(value);
    keptSource().seed(value ^ 0x9e3779b9u);
}

void seedFromClock() {
    auto t = std::chrono::system_clock::now().time_since_epoch().count();
    seed(std::uint32_t(t ^ (t >> 32)));
}

int randomInt(int lo, int hi) { return appSource().randomInt(lo, hi); }

bool coinFlip() { return appSource().coinFlip(); }

// Kept below 2^31 so that it prints, stores and types back as an ordinary whole number.
std::uint32_t newSeed() { return std::uint32_t(appSource().randomInt(1, 0x7fffffff)); }

}  // namespace app::random
