#include "random.h"

#include <chrono>
#include <random>

namespace app::random {

namespace {
std::mt19937& generator() {
    static std::mt19937 g(5489u);
    return g;
}
}  // namespace

void seed(std::uint32_t value) { generator().seed(value); }

void seedFromClock() {
    auto t = std::chrono::system_clock::now().time_since_epoch().count();
    seed(std::uint32_t(t ^ (t >> 32)));
}

int randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Rejection keeps every value equally likely: draws from the incomplete last block are redrawn.
    const std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo)) + 1;
    const std::uint64_t range = std::uint64_t(std::mt19937::max()) + 1;  // 2^32
    const std::uint64_t limit = range - range % span;
    std::uint64_t r;
    do r = generator()();
    while (r >= limit);
    return int(std::int64_t(lo) + std::int64_t(r % span));
}

bool coinFlip() { return randomInt(0, 1) == 1; }

}  // namespace app::random
