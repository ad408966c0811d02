// The progress file: loading it at the first look at the exercises, and keeping one finished attempt
// (a whole save: the file written beside, flushed to the disk and renamed over the old one).
// Budgets: 10,000 attempts loaded in under 50 ms; one attempt kept in under 5 ms with the file at its
// bound of 1,000. Also measured: loading a file of the first version (each attempt an object with its
// labels spelled out), read once when an older file is first opened and then written anew.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/Store.h"
#include "exercises/ProgressStore.h"

namespace fs = std::filesystem;
using namespace app::exercises;

namespace {

Attempt sampleAttempt(std::uint32_t i) {
    Attempt a;
    a.exercise = i % 3 ? "vorRadial" : "ilsApproach";
    a.level = i % 2 ? "hard" : "easy";
    a.seed = 1000003u * i;
    a.date = "2024-06-05T09:07:03Z";
    a.duration = 154.25 + i % 60;
    a.score = int(i % 101);
    a.passed = a.score >= 60;
    a.complete = true;
    a.parts = {
        {"Time to establish", 30, 30}, {"Mean deviation", a.score / 2, 50}, {"Wind correction", 12, 20}};
    a.figures = {{"timeToEstablish", 61.5},
                 {"meanDeviation", 1.873},
                 {"windCorrectionFound", -6.2},
                 {"windCorrectionRight", -8.073394},
                 {"firstBreak", 95.5}};
    return a;
}

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("skelmir-bench-progress-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::store::setDirectory(dir);
        engine::setPrintEnabled(false);
    }
    ~Folder() { fs::remove_all(dir); }
};

// A file of the first version with n attempts.
void writeVersion1(int n) {
    engine::store::Table list = engine::store::Table::array();
    for (int i = 0; i < n; ++i) list.push_back(attemptToJson(sampleAttempt(std::uint32_t(i))));
    engine::store::save(engine::store::Table{{"version", 1}, {"attempts", std::move(list)}}, "progress.json");
}

// The file as the store writes it: a file of the first version read and saved once.
void writeCurrent(int n) {
    writeVersion1(n);
    ProgressStore store("progress.json", size_t(n));
    store.load();
    store.save();
}

void loadAttempts(benchmark::State& state, const Folder& folder) {
    const int n = int(state.range(0));
    state.counters["fileKB"] = double(fs::file_size(folder.dir / "progress.json")) / 1024;
    for (auto _ : state) {
        ProgressStore store("progress.json", size_t(n));
        store.load();
        if (store.attempts().size() != size_t(n)) state.SkipWithError("attempts lost");
        benchmark::DoNotOptimize(store);
    }
}

void BM_LoadAttempts(benchmark::State& state) {
    Folder folder;
    writeCurrent(int(state.range(0)));
    loadAttempts(state, folder);
}

void BM_LoadVersion1(benchmark::State& state) {
    Folder folder;
    writeVersion1(int(state.range(0)));
    loadAttempts(state, folder);
}

void BM_KeepOneAttempt(benchmark::State& state) {
    Folder folder;
    writeCurrent(int(ProgressStore::kMaxAttempts));
    ProgressStore store;  // at its bound: 1,000
    store.load();
    std::uint32_t i = 0;
    for (auto _ : state)
        if (!store.add(sampleAttempt(i++))) state.SkipWithError("save failed");
}

}  // namespace

BENCHMARK(BM_LoadAttempts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVersion1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepOneAttempt)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
