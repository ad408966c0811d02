// The progress file: attempts and records kept across runs, bounded with the bests kept, unreadable
// and unusable files kept aside, what this version does not know written back, and a kill during a
// save never losing an attempt already stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "exercises/ProgressStore.h"
#include "exercises/ReadingStreakJudge.h"
#include "exercises/VORRadialJudge.h"

namespace fs = std::filesystem;
using namespace app::exercises;
using engine::store::Table;

namespace {

struct ProgressTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> printed;

    ProgressTest() {
        dir = fs::temp_directory_path() / ("skelmir-progress-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::store::setDirectory(dir);
        engine::setPrintEnabled(true);
        engine::setPrintSink([this](const std::string& s) { printed.push_back(s); });
    }
    ~ProgressTest() override {
        engine::setPrintSink(nullptr);
        engine::store::setDirectory({});
        fs::remove_all(dir);
    }
    void writeRaw(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static Attempt attempt(const std::string& exercise, int score, std::uint32_t seed = 1,
                           const std::string& level = "easy") {
        Attempt a;
        a.exercise = exercise;
        a.level = level;
        a.seed = seed;
        a.date = "2024-06-05T09:07:03Z";
        a.duration = 154.5;
        a.score = score;
        a.passed = score >= 50;
        a.complete = true;
        a.parts = {{"Time to establish", score / 2, 40}, {"Mean deviation", score - score / 2, 60}};
        a.figures = {{"timeToEstablish", 42.25}, {"meanDeviation", 1.5}};
        return a;
    }
};

TEST_F(ProgressTest, AttemptsAndRecordsComeBackAfterARestart) {
    {
        ProgressStore store;
        EXPECT_EQ(store.load(), engine::store::LoadStatus::Absent);
        EXPECT_TRUE(store.add(attempt("vorRadial", 70, 11)));
        EXPECT_TRUE(store.add(attempt("vorRadial", 85, 12, "hard")));
        EXPECT_TRUE(store.add(attempt("ndbInbound", 40, 13)));
        EXPECT_TRUE(store.add(attempt("vorRadial", 60, 14)));
    }
    EXPECT_TRUE(fs::exists(dir / "progress.json"));
    ProgressStore store;
    EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
    ASSERT_EQ(store.attempts().size(), 4u);
    const Attempt& first = store.attempts().front();
    EXPECT_EQ(first.exercise, "vorRadial");
    EXPECT_EQ(first.seed, 11u);
    EXPECT_EQ(first.date, "2024-06-05T09:07:03Z");
    EXPECT_EQ(first.duration, 154.5);
    EXPECT_EQ(first.parts.size(), 2u);
    EXPECT_EQ(first.parts[1].name, "Mean deviation");
    EXPECT_EQ(first.parts[1].outOf, 60);
    EXPECT_EQ(first.figure("timeToEstablish"), 42.25);
    EXPECT_EQ(store.attemptsOf("vorRadial").size(), 3u);
    EXPECT_EQ(store.attemptsOf("vorRadial", "easy").size(), 2u);
    EXPECT_EQ(store.last("vorRadial")->seed, 14u);
    EXPECT_EQ(store.last("vorRadial", "hard")->seed, 12u);
    EXPECT_EQ(store.last("ilsApproach"), nullptr);
    EXPECT_EQ(store.record("vorRadial", "easy")->bestScore, 70);
    EXPECT_EQ(store.record("vorRadial")->bestScore, 85);  // over both levels
    EXPECT_EQ(store.record("vorRadial")->attempts, 3);
    EXPECT_FALSE(store.record("ilsApproach"));
}

TEST_F(ProgressTest, PastTheBoundTheOldestGoButTheBestsStay) {
    {
        ProgressStore store("progress.json", 5);
        store.load();
        store.add(attempt("vorRadial", 99, 1));  // the best, soon dropped
        Attempt drill = attempt("readingStreak", 80, 2);
        drill.figures = {{"longestStreak", 9}};
        store.add(drill);
        for (std::uint32_t i = 3; i <= 8; ++i) store.add(attempt("vorRadial", 50, i));
        ASSERT_EQ(store.attempts().size(), 5u);
        EXPECT_EQ(store.attempts().front().seed, 4u);
    }
    ProgressStore store("progress.json", 5);
    store.load();
    ASSERT_EQ(store.attempts().size(), 5u);
    EXPECT_EQ(store.attempts().front().seed, 4u);
    EXPECT_EQ(store.attempts().back().seed, 8u);
    EXPECT_EQ(store.record("vorRadial")->bestScore, 99);
    EXPECT_EQ(store.record("vorRadial")->attempts, 7);
    EXPECT_EQ(store.record("readingStreak")->bestStreak, 9);

    // A file with more than the bound (written with a larger one) keeps its newest.
    ProgressStore small("progress.json", 2);
    small.load();
    ASSERT_EQ(small.attempts().size(), 2u);
    EXPECT_EQ(small.attempts().front().seed, 7u);
}

TEST_F(ProgressTest, AFileThatIsNotJSONIsKeptAsideAndTheNextSaveStartsAfresh) {
    writeRaw("progress.json", "{\"attempts\": [ {\"exer");  // cut short by a disk problem
    ProgressStore store;
    EXPECT_EQ(store.load(), engine::store::LoadStatus::KeptAside);
    EXPECT_TRUE(store.attempts().empty());
    EXPECT_EQ(readRaw("progress.json.bad"), "{\"attempts\": [ {\"exer");
    EXPECT_TRUE(store.add(attempt("vorRadial", 70)));
    ProgressStore again;
    again.load();
    EXPECT_EQ(again.attempts().size(), 1u);
    EXPECT_EQ(readRaw("progress.json.bad"), "{\"attempts\": [ {\"exer");
}

TEST_F(ProgressTest, PartsThisVersionCannotUseAreCopiedAsideBeforeTheFileIsReplaced) {
    const std::string good = attemptToJson(attempt("vorRadial", 70, 5)).dump();
    const std::string text =
        R"({"version": 1, "attempts": [)" + good +
        R"(, {"exercise": "vorRadial", "level": "easy", "seed": "seven"}], "records": []})";
    writeRaw("progress.json", text);
    ProgressStore store;
    EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
    ASSERT_EQ(store.attempts().size(), 1u);  // the good one is used
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("could not be used"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "progress.json.unused"));  // nothing written before a save
    EXPECT_TRUE(store.add(attempt("vorRadial", 80, 6)));
    auto copy = engine::store::load("progress.json.unused");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, Table::parse(text));
    ProgressStore again;
    again.load();
    EXPECT_EQ(again.attempts().size(), 2u);

    // A second unusable file gets a copy of its own.
    writeRaw("progress.json", R"({"attempts": "not a list"})");
    ProgressStore third;
    third.load();
    EXPECT_TRUE(third.attempts().empty());
    EXPECT_TRUE(third.add(attempt("vorRadial", 10, 7)));
    EXPECT_TRUE(fs::exists(dir / "progress.json.unused.1"));
    EXPECT_EQ(*engine::store::load("progress.json.unused"), Table::parse(text));
}

TEST_F(ProgressTest, WhatThisVersionDoesNotKnowIsWrittenBack) {
    Table future = attemptToJson(attempt("holdAtVOR", 66, 9));  // an exercise of a later version
    future["entry"] = "teardrop";
    Table file{{"version", 1}, {"attempts", Table::array({future})}, {"sharedCode", "K7Q2"}};
    writeRaw("progress.json", file.dump());
    {
        ProgressStore store;
        store.load();
        ASSERT_EQ(store.attempts().size(), 1u);
        EXPECT_EQ(store.record("holdAtVOR")->bestScore, 66);
        store.add(attempt("vorRadial", 70));
    }
    auto back = engine::store::load("progress.json");
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["sharedCode"], "K7Q2");
    EXPECT_EQ((*back)["attempts"][0]["entry"], "teardrop");
    EXPECT_EQ((*back)["attempts"].size(), 2u);
    EXPECT_EQ((*back)["records"]["vorRadial"]["easy"]["bestScore"], 70);
}

TEST_F(ProgressTest, AKillDuringASaveNeverLosesAStoredAttempt) {
    {
        ProgressStore store("progress.json", 200);
        store.load();
        for (std::uint32_t i = 0; i < 150; ++i) store.add(attempt("vorRadial", int(i % 100), i));
    }
    int lastCount = 150;
    for (int round = 0; round < 6; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProgressStore store("progress.json", 200);
            store.load();
            for (std::uint32_t i = 0;; ++i) store.add(attempt("ndbInbound", 50, 1000 + i));
        }
        // Once the child has saved at least once (the file changes), kill it a moment later, in the
        // middle of one of its next saves or between them.
        const auto before = readRaw("progress.json");
        for (int wait = 0; wait < 2000 && readRaw("progress.json") == before; ++wait) ::usleep(5000);
        ::usleep(useconds_t(500 + round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ProgressStore store("progress.json", 200);
        ASSERT_EQ(store.load(), engine::store::LoadStatus::Loaded) << "round " << round;
        const int count =
            store.record("vorRadial")->attempts + store.record("ndbInbound").value_or(Record{}).attempts;
        EXPECT_GE(count, lastCount) << "round " << round;  // every attempt saved before is still counted
        lastCount = count;
        EXPECT_EQ(store.record("vorRadial")->bestScore, 99);
    }
    EXPECT_FALSE(fs::exists(dir / "progress.json.bad"));
    EXPECT_GT(lastCount, 150);  // the children did save
}

TEST_F(ProgressTest, AJudgedAttemptBecomesAStoredOne) {
    ExerciseStart start = generateStart(ExerciseId::VORRadial, Level::Hard, 7);
    VORRadialJudge judge({start.course, start.parSeconds, start.timeLimit, true, start.windCorrection});
    judge.stop(12.5);
    Attempt a = makeAttempt(start, judge.result(), std::time_t(1717578423));  // 2024-06-05 09:07:03 UTC
    EXPECT_EQ(a.exercise, "vorRadial");
    EXPECT_EQ(a.level, "hard");
    EXPECT_EQ(a.seed, 7u);
    EXPECT_EQ(a.date, "2024-06-05T09:07:03Z");
    EXPECT_FALSE(a.complete);
    EXPECT_FALSE(a.passed);
    EXPECT_EQ(a.parts.size(), 3u);
    EXPECT_EQ(a.figure("windCorrectionRight"), start.windCorrection);
    auto back = attemptFromJson(attemptToJson(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts[2].name, "Wind correction");
    EXPECT_EQ(back->figures, a.figures);
    // Members of the wrong type are refused.
    Table j = attemptToJson(a);
    for (const char* key : {"exercise", "seed", "score", "passed", "parts", "figures", "duration"}) {
        Table bad = j;
        bad[key] = Table::array({1});
        EXPECT_FALSE(attemptFromJson(bad)) << key;
    }
    Table fractional = j;
    fractional["score"] = 70.5;
    EXPECT_FALSE(attemptFromJson(fractional));
}

}  // namespace
