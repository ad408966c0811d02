// Cost of reading a settings table against its number of members: the load must stay linear (a
// file with 100,000 members once took the better part of a minute to start up).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Store.h"

namespace {

std::string objectWith(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i)
        text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

void BM_ParseObject(benchmark::State& state) {
    const std::string text = objectWith(int(state.range(0)));
    for (auto _ : state) {
        auto t = engine::store::parse(text);
        benchmark::DoNotOptimize(t);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseObject)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
