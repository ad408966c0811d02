// The progress file: attempts and records kept across runs, bounded with the bests kept, unreadable
// and unusable files kept aside, what this version does not know written back, and a kill during a
// save never losing an attempt already stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Log.h"
#include "exercises/ProgressStore.h"
#include "exercises/ReadingStreakJudge.h"
#include "exercises/VORRadialJudge.h"

namespace fs = std::filesystem;
using namespace app::exercises;
using engine::store::Table;

namespace {

// Each test gets a fresh directory and points the process-wide store directory and print sink at
// itself. Stores opened in a test therefore share files with each other and with nothing else, and
// the log lines land in `printed`. Because both settings are global, the destructor has to undo
// them.
struct ProgressTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> printed;

    ProgressTest() {
        // The process id keeps two runs at the same time apart, and the test's name keeps tests of
        // one process apart.
        dir = fs::temp_directory_path() / ("skelmir-progress-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would make a first load find a
        // file where the tests expect Absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This has to happen before a test opens a store, since the stores are given bare file
        // names such as progress.json.
        engine::store::setDirectory(dir);
        engine::setPrintEnabled(true);
        // The sink keeps a pointer to this fixture, so it must not outlive it.
        engine::setPrintSink([this](const std::string& s) { printed.push_back(s); });
    }
    ~ProgressTest() override {
        // The sink goes first, so that nothing printed during the rest of the teardown is pushed
        // into a fixture that is going away.
        engine::setPrintSink(nullptr);
        engine::store::setDirectory({});
        fs::remove_all(dir);
    }
    // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end
    // of the statement and the next load sees all the bytes; binary mode keeps line ends as given.
    void writeRaw(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, so comparisons with an expected text fail
    // rather than throw.
    std::string readRaw(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Builds a finished attempt that passes from 50 points up. The date is the same for each one,
    // so where a test speaks of the oldest or the last attempt, it is the order of adding that
    // decides; the seed serves as the label to tell them apart.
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
        // The second part takes the remainder, so that the parts add up to the score when it is
        // odd: 85 gives 42 and 43.
        a.parts = {{"Time to establish", score / 2, 40}, {"Mean deviation", score - score / 2, 60}};
        a.figures = {{"timeToEstablish", 42.25}, {"meanDeviation", 1.5}};
        return a;
    }
};

// Compares doubles exactly, because a value must survive being written as text and read back. A
// failed ASSERT here leaves only this function, not the calling test; it keeps the loop from
// indexing past the shorter list.
void expectSame(const Attempt& a, const Attempt& b) {
    EXPECT_EQ(a.exercise, b.exercise);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.duration, b.duration);  // every bit of it
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.passed, b.passed);
    EXPECT_EQ(a.complete, b.complete);
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) {
        EXPECT_EQ(a.parts[i].name, b.parts[i].name);
        EXPECT_EQ(a.parts[i].points, b.parts[i].points);
        EXPECT_EQ(a.parts[i].outOf, b.parts[i].outOf);
    }
    EXPECT_EQ(a.figures, b.figures);
    EXPECT_EQ(a.extra, b.extra);
}

TEST_F(ProgressTest, AttemptsAndRecordsComeBackAfterARestart) {
    {
        // The scope ends this store before the next one is made, so what the second one knows can
        // only come from the file.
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
    // Seeds 11 and 14 are easy and 12 is hard: three without a level given, two for easy. Without
    // a level, the last is the newest of both levels, seed 14.
    EXPECT_EQ(store.attemptsOf("vorRadial").size(), 3u);
    EXPECT_EQ(store.attemptsOf("vorRadial", "easy").size(), 2u);
    EXPECT_EQ(store.last("vorRadial")->seed, 14u);
    EXPECT_EQ(store.last("vorRadial", "hard")->seed, 12u);
    EXPECT_EQ(store.last("ilsApproach"), nullptr);
    // The easy attempts scored 70 and 60, so the later, lower score must not replace the best.
    EXPECT_EQ(store.record("vorRadial", "easy")->bestScore, 70);
    EXPECT_EQ(store.record("vorRadial")->bestScore, 85);  // over both levels
    EXPECT_EQ(store.record("vorRadial")->attempts, 3);
    EXPECT_FALSE(store.record("ilsApproach"));
}

TEST_F(ProgressTest, PastTheBoundTheOldestGoButTheBestsStay) {
    {
        // Eight attempts go into a store bounded at five, so seeds 1 to 3 are dropped and 4 to 8
        // stay. Seeds 1 and 2 hold the bests, which makes the records the one place left to find
        // them.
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
    // One attempt with seed 1 and six with seeds 3 to 8: the count includes those already dropped.
    EXPECT_EQ(store.record("vorRadial")->attempts, 7);
    // The drill's only attempt is gone from the list by now, yet its streak is still known.
    EXPECT_EQ(store.record("readingStreak")->bestStreak, 9);

    // A file with more than the bound (written with a larger one) keeps its newest.
    ProgressStore small("progress.json", 2);
    // The bound is applied on loading too: of seeds 4 to 8 in the file, 7 and 8 are left.
    small.load();
    ASSERT_EQ(small.attempts().size(), 2u);
    EXPECT_EQ(small.attempts().front().seed, 7u);
}

TEST_F(ProgressTest, AFileThatIsNotJSONIsKeptAsideAndTheNextSaveStartsAfresh) {
    // Files cut short by a disk problem: one of the first version, and one of this version cut in
    // the middle of a row.
    {
        ProgressStore store;
        store.load();
        for (std::uint32_t i = 0; i < 3; ++i) store.add(attempt("vorRadial", 70, i));
    }
    const std::string whole = readRaw("progress.json");
    // The search for the date starts at the attempts, and the cut keeps six characters of it, the
    // opening quote and `2024-`. The text thus ends inside a string inside a row.
    const std::string cut = whole.substr(0, whole.find("\"2024-06-05", whole.find("\"attempts\"")) + 6);
    for (const std::string& text : {std::string("{\"attempts\": [ {\"exer"), cut}) {
        SCOPED_TRACE(text);
        // Removes the copy of the previous round, so that the one read below must come from this
        // load.
        fs::remove(dir / "progress.json.bad");
        writeRaw("progress.json", text);
        ProgressStore store;
        EXPECT_EQ(store.load(), engine::store::LoadStatus::KeptAside);
        EXPECT_TRUE(store.attempts().empty());
        EXPECT_EQ(readRaw("progress.json.bad"), text);
        EXPECT_TRUE(store.add(attempt("vorRadial", 70)));
        ProgressStore again;
        again.load();
        EXPECT_EQ(again.attempts().size(), 1u);
        // Neither the save nor the second load may touch the copy, which is the only place the
        // damaged text still exists.
        EXPECT_EQ(readRaw("progress.json.bad"), text);
    }
}

TEST_F(ProgressTest, PartsThisVersionCannotUseAreCopiedAsideBeforeTheFileIsReplaced) {
    // Attempts are given here as objects with named members, the form attemptToJson makes, rather
    // than as the rows a save writes.
    const std::string good = attemptToJson(attempt("vorRadial", 70, 5)).dump();
    const std::string text =
        R"({"version": 1, "attempts": [)" + good +
        R"(, {"exercise": "vorRadial", "level": "easy", "seed": "seven"}], "records": []})";
    writeRaw("progress.json", text);
    ProgressStore store;
    // One bad attempt does not make the load fail: the file is valid JSON, so it counts as Loaded
    // and the bad entry is reported in the log.
    EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
    ASSERT_EQ(store.attempts().size(), 1u);  // the good one is used
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("could not be used"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "progress.json.unused"));  // nothing written before a save
    EXPECT_TRUE(store.add(attempt("vorRadial", 80, 6)));
    auto copy = engine::store::load("progress.json.unused");
    ASSERT_TRUE(copy);
    // Compared as parsed values, so the copy's layout does not matter, only that nothing of the
    // file was lost.
    EXPECT_EQ(*copy, Table::parse(text));
    ProgressStore again;
    again.load();
    // The good attempt and the added one; the refused entry now lives only in the copy.
    EXPECT_EQ(again.attempts().size(), 2u);

    // A second unusable file gets a copy of its own.
    writeRaw("progress.json", R"({"attempts": "not a list"})");
    ProgressStore third;
    third.load();
    EXPECT_TRUE(third.attempts().empty());
    EXPECT_TRUE(third.add(attempt("vorRadial", 10, 7)));
    EXPECT_TRUE(fs::exists(dir / "progress.json.unused.1"));
    // The first copy must still hold the first file, not be overwritten by the second.
    EXPECT_EQ(*engine::store::load("progress.json.unused"), Table::parse(text));
}

TEST_F(ProgressTest, WhatThisVersionDoesNotKnowIsWrittenBack) {
    // Unknown things are placed at two levels: a member inside an attempt, and one beside the list
    // of attempts. Each has to find its way back to its own level.
    Table future = attemptToJson(attempt("holdAtVOR", 66, 9));  // an exercise of a later version
    future["entry"] = "teardrop";
    Table file{{"version", 1}, {"attempts", Table::array({future})}, {"sharedCode", "K7Q2"}};
    writeRaw("progress.json", file.dump());
    {
        ProgressStore store;
        store.load();
        ASSERT_EQ(store.attempts().size(), 1u);
        // The file has no records at all, so this best must have been worked out from the attempt
        // itself.
        EXPECT_EQ(store.record("holdAtVOR")->bestScore, 66);
        store.add(attempt("vorRadial", 70));
    }
    auto back = engine::store::load("progress.json");
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["sharedCode"], "K7Q2");
    // In a row the parts are at index 8 and the figures at 9; members that are not known follow as
    // an object at 10.
    EXPECT_EQ((*back)["attempts"][0][10]["entry"], "teardrop");  // after the row's own entries
    EXPECT_EQ((*back)["attempts"].size(), 2u);
    EXPECT_EQ((*back)["records"]["vorRadial"]["easy"]["bestScore"], 70);
    // And again through a file of this version.
    {
        // The first pass read an attempt written as an object; this one reads it back from a row,
        // so both forms are shown to carry the unknown member.
        ProgressStore store;
        store.load();
        ASSERT_EQ(store.attempts().size(), 2u);
        EXPECT_EQ(store.attempts()[0].extra["entry"], "teardrop");
        store.add(attempt("vorRadial", 75));
    }
    back = engine::store::load("progress.json");
    EXPECT_EQ((*back)["attempts"][0][10]["entry"], "teardrop");
    EXPECT_EQ((*back)["sharedCode"], "K7Q2");
}

TEST_F(ProgressTest, AKillDuringASaveNeverLosesAStoredAttempt) {
    {
        ProgressStore store("progress.json", 200);
        store.load();
        // Scores run from 0 to 99 and start again, so the best is 99 from the first hundred on.
        for (std::uint32_t i = 0; i < 150; ++i) store.add(attempt("vorRadial", int(i % 100), i));
    }
    int lastCount = 150;
    for (int round = 0; round < 6; ++round) {
        // The child works on the same directory as the parent, since it inherits the store's
        // setting.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProgressStore store("progress.json", 200);
            store.load();
            // The loop has no end on purpose: the child must never return into the test runner,
            // and the kill is what ends it.
            for (std::uint32_t i = 0;; ++i) store.add(attempt("ndbInbound", 50, 1000 + i));
        }
        // Once the child has saved at least once (the file changes), kill it a moment later, in the
        // middle of one of its next saves or between them.
        const auto before = readRaw("progress.json");
        // Waits up to 2000 times 5 ms, ten seconds, for a first save. The delay after it grows by
        // 1.5 ms a round, so that the kills fall at different moments of a save.
        for (int wait = 0; wait < 2000 && readRaw("progress.json") == before; ++wait) ::usleep(5000);
        ::usleep(useconds_t(500 + round * 1500));
        ::kill(child, SIGKILL);
        // The child is waited for before the file is read, so that no other process can still be
        // writing it.
        int status = 0;
        ::waitpid(child, &status, 0);
        ProgressStore store("progress.json", 200);
        ASSERT_EQ(store.load(), engine::store::LoadStatus::Loaded) << "round " << round;
        // Counted from the records, because the list is held at 200 attempts and stops growing. A
        // child killed early may have left no ndbInbound record, hence the fallback.
        const int count =
            store.record("vorRadial")->attempts + store.record("ndbInbound").value_or(Record{}).attempts;
        EXPECT_GE(count, lastCount) << "round " << round;  // every attempt saved before is still counted
        lastCount = count;
        EXPECT_EQ(store.record("vorRadial")->bestScore, 99);
    }
    // A file set aside would mean that some load, in the parent or in a child, had met a
    // half-written one.
    EXPECT_FALSE(fs::exists(dir / "progress.json.bad"));
    EXPECT_GT(lastCount, 150);  // the children did save
}

// A file of the first version, as it was written: each attempt an object with its labels spelled
// out, the second from before "complete" was kept, and a best in the records whose attempt was
// dropped long ago.
constexpr const char* kFirstVersionFile = R"({
  "version": 1,
  "attempts": [
    {
      "exercise": "vorRadial",
      "level": "hard",
      "seed": 4294967295,
      "date": "2024-06-05T09:07:03Z",
      "duration": 154.25,
      "score": 71,
      "passed": true,
      "complete": false,
      "parts": [
        [
          "Time to establish",
          30,
          30
        ],
        [
          "Mean deviation",
          29,
          50
        ],
        [
          "Wind correction",
          12,
          20
        ]
      ],
      "figures": {
        "timeToEstablish": 61.5,
        "meanDeviation": 1.873,
        "windCorrectionFound": -6.2,
        "windCorrectionRight": -8.073394
      }
    },
    {
      "exercise": "readingStreak",
      "level": "easy",
      "seed": 953453412,
      "date": "2024-06-06T18:00:59Z",
      "duration": 41.0,
      "score": 100,
      "passed": true,
      "parts": [
        [
          "Right first time",
          60,
          60
        ]
      ],
      "figures": {
        "longestStreak": 10,
        "meanAnswerTime": 2.0999999999999996
      }
    }
  ],
  "records": {
    "vorRadial": {
      "hard": {
        "bestScore": 93,
        "attempts": 40
      }
    },
    "readingStreak": {
      "easy": {
        "bestScore": 100,
        "attempts": 1,
        "bestStreak": 10
      }
    }
  }
}
)";

TEST_F(ProgressTest, AFileOfTheFirstVersionLoadsAndIsWrittenAnew) {
    writeRaw("progress.json", kFirstVersionFile);
    // Copies that outlive the first store, to compare with what is read after the file has been
    // rewritten in the new form.
    std::vector<Attempt> before;
    {
        ProgressStore store;
        EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
        ASSERT_EQ(store.attempts().size(), 2u);
        const Attempt& radial = store.attempts()[0];
        EXPECT_EQ(radial.exercise, "vorRadial");
        // The largest 32-bit seed, which would not fit a signed 32-bit number.
        EXPECT_EQ(radial.seed, 4294967295u);
        EXPECT_FALSE(radial.complete);
        ASSERT_EQ(radial.parts.size(), 3u);
        EXPECT_EQ(radial.parts[2].name, "Wind correction");
        EXPECT_EQ(radial.parts[2].points, 12);
        EXPECT_EQ(radial.figure("windCorrectionRight"), -8.073394);
        const Attempt& drill = store.attempts()[1];
        EXPECT_TRUE(drill.complete);  // passed, from before "complete" was kept
        EXPECT_EQ(drill.figure("meanAnswerTime"), 2.0999999999999996);
        // The listed attempt scored 71, so both 93 and the count of 40 must come from the file's
        // records, not from counting the list.
        EXPECT_EQ(store.record("vorRadial")->bestScore, 93);
        EXPECT_EQ(store.record("vorRadial")->attempts, 40);
        EXPECT_EQ(store.record("readingStreak")->bestStreak, 10);
        EXPECT_TRUE(printed.empty());  // nothing in it that could not be used
        before.assign(store.attempts().begin(), store.attempts().end());
        EXPECT_TRUE(store.add(attempt("vorRadial", 80, 3, "hard")));
    }
    EXPECT_FALSE(fs::exists(dir / "progress.json.unused"));
    auto file = engine::store::load("progress.json");
    ASSERT_TRUE(file);
    // Loading accepted version 1, and the save above moved the file to the current version.
    EXPECT_EQ((*file)["version"], ProgressStore::kVersion);
    ProgressStore store;
    EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
    ASSERT_EQ(store.attempts().size(), 3u);
    for (size_t i = 0; i < before.size(); ++i) expectSame(store.attempts()[i], before[i]);
    EXPECT_EQ(store.record("vorRadial", "hard")->bestScore, 93);
    // The added 80 raises the count from 40 to 41 but leaves the best at 93.
    EXPECT_EQ(store.record("vorRadial", "hard")->attempts, 41);
}

// The file as this version writes it, laid out or edited otherwise by hand (read by the general
// reader rather than the quick one), gives the same attempts to the last bit.
TEST_F(ProgressTest, AFileLaidOutOrEditedByHandReadsTheSame) {
    std::vector<Attempt> kept;
    {
        ProgressStore store;
        store.load();
        // Values that are easy to spoil in text: some need up to 17 digits, one is tiny, and one
        // is a whole number in a field for fractions.
        const double durations[] = {0.1, 154.25, 1e-7, 123456789.12345678, 3.0, 2.0999999999999996};
        for (std::uint32_t i = 0; i < std::size(durations); ++i) {
            // Even places are vorRadial, three in all. The seeds spread over the whole 32-bit
            // range: 5 times 858993459 is 4294967295, the largest.
            Attempt a = attempt(i % 2 ? "ndbInbound" : "vorRadial", int(i * 17 % 101), i * 858993459u);
            a.duration = durations[i];
            // Covers negative figures, numbers up to 5e21, which no 64-bit integer holds, and a
            // negative zero.
            a.figures = {{"meanDeviation", -durations[i]}, {"firstBreak", 1e21 * i}, {"zero", -0.0}};
            // One attempt with an unknown member stands among others without, so rows of both
            // lengths are read from one file.
            if (i == 4) a.extra = Table{{"entry", "teardrop"}};
            EXPECT_TRUE(store.add(a));
            kept.push_back(a);
        }
    }
    const Table file = *engine::store::load("progress.json");
    struct Case {
        const char* what;
        std::string text;
    };
    Table edited = file;
    edited["note"] = "mine";
    const Case cases[] = {
        {"as written", readRaw("progress.json")},
        {"laid out again", file.dump(4)},
        {"all on one line, texts escaped", file.dump(-1, ' ', true)},
        {"with a member added", edited.dump(1, '\t')},
    };
    // The stores here only load, so each round starts from the text written for it and must give
    // the same six attempts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw("progress.json", c.text);
        ProgressStore store;
        EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
        ASSERT_EQ(store.attempts().size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) expectSame(store.attempts()[i], kept[i]);
        EXPECT_EQ(store.record("vorRadial")->attempts, 3);
    }
    EXPECT_TRUE(printed.empty());

    // Texts with escapes and letters beyond ASCII.
    Attempt odd = attempt("vorRadial", 50, 77);
    // A quote, a backslash and, in the date, a line break must be escaped when written, or the
    // file could not be read again.
    odd.parts[0].name = "Time to \"establish\" \u00e9\\";
    odd.date = "2024-06-05T09:07:03Z\n";
    {
        // This store starts from the last case's file, the one with the added member, so the odd
        // attempt comes after the six.
        ProgressStore store;
        store.load();
        EXPECT_TRUE(store.add(odd));
    }
    ProgressStore store;
    store.load();
    ASSERT_EQ(store.attempts().size(), kept.size() + 1);
    expectSame(store.attempts().back(), odd);
}

// Rows of this version with something wrong: the others are used, the log says what is wrong, and
// the file as it was is copied aside before the next save replaces it.
TEST_F(ProgressTest, ARowThatCannotBeUsedIsReportedAndTheFileCopiedAside) {
    {
        ProgressStore store;
        store.load();
        // Scores 61, 62 and 63 with seeds 1, 2 and 3; the best belongs to the last attempt, which
        // some of the cases below damage.
        for (std::uint32_t i = 1; i <= 3; ++i) store.add(attempt("vorRadial", int(60 + i), i));
    }
    const Table good = *engine::store::load("progress.json");
    // `usable` is how many of the three attempts survive the damage, and `said` is a piece of the
    // log line that must name the cause.
    struct Case {
        const char* what;
        std::function<void(Table&)> damage;
        size_t usable;
        const char* said;
    };
    // The file's indexes count from 0 and the log from 1, so damage to attempts[1] is reported as
    // attempt 2. Damage inside a row costs that row alone. Damage to the names costs all three, as
    // the rows give their exercise as a place in that list.
    const Case cases[] = {
        {"a seed that is a text", [](Table& f) { f["attempts"][1][2] = "seven"; }, 2,
         "attempt 2: its seed is not a whole number from 0 to 4294967295 (a string)"},
        {"a negative seed", [](Table& f) { f["attempts"][1][2] = -7; }, 2, "attempt 2: its seed"},
        {"an exercise beyond the names", [](Table& f) { f["attempts"][0][0] = 99; }, 2,
         "attempt 1: its exercise is not a place in the file's names"},
        {"a fractional score", [](Table& f) { f["attempts"][2][5] = 70.5; }, 2, "attempt 3: its score"},
        {"a part cut short", [](Table& f) { f["attempts"][1][8].erase(f["attempts"][1][8].size() - 1); }, 2,
         "attempt 2: its parts"},
        {"a figure that is not a number", [](Table& f) { f["attempts"][1][9][1] = "fast"; }, 2,
         "attempt 2: its figure \"timeToEstablish\" is not a number"},
        {"a row cut short", [](Table& f) { f["attempts"][2].erase(9); }, 2, "attempt 3: it is not a row"},
        {"names that are not texts", [](Table& f) { f["names"][0] = 4; }, 0,
         "its names are not a list of texts"},
        {"attempts that are not a list", [](Table& f) { f["attempts"] = "many"; }, 0,
         "its attempts are not a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the directory, so that a copy from the case before cannot push this one's to a
        // numbered name such as progress.json.unused.1.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        // Each case damages its own copy, so that the faults do not add up.
        Table damaged = good;
        c.damage(damaged);
        const std::string text = damaged.dump(2);
        writeRaw("progress.json", text);
        // Without this, a line from an earlier case could satisfy the checks on the last one
        // printed.
        printed.clear();
        ProgressStore store;
        EXPECT_EQ(store.load(), engine::store::LoadStatus::Loaded);
        EXPECT_EQ(store.attempts().size(), c.usable);
        ASSERT_FALSE(printed.empty());
        EXPECT_NE(printed.back().find("could not be used"), std::string::npos) << printed.back();
        EXPECT_NE(printed.back().find(c.said), std::string::npos) << printed.back();
        EXPECT_TRUE(store.add(attempt("vorRadial", 10, 9)));
        // The copy ends in a line break that the text written above lacks.
        EXPECT_EQ(readRaw("progress.json.unused"), damaged.dump(2) + "\n");
        ProgressStore again;
        again.load();
        EXPECT_EQ(again.attempts().size(), c.usable + 1);
        // Holds even where the attempt with 63 was refused or no attempt could be used, since none
        // of the cases touches the records.
        EXPECT_EQ(again.record("vorRadial")->bestScore, 63);  // the records still hold the best
    }
}

TEST_F(ProgressTest, AJudgedAttemptBecomesAStoredOne) {
    ExerciseStart start = generateStart(ExerciseId::VORRadial, Level::Hard, 7);
    VORRadialJudge judge({start.course, start.parSeconds, start.timeLimit, true, start.windCorrection});
    // The judge is stopped without having been given a single sample, so the attempt is neither
    // complete nor passed, but it still has its parts and figures.
    judge.stop(12.5);
    // The time is passed in rather than read from the clock, which lets the stored date be checked
    // as an exact text.
    Attempt a = makeAttempt(start, judge.result(), std::time_t(1717578423));  // 2024-06-05 09:07:03 UTC
    EXPECT_EQ(a.exercise, "vorRadial");
    EXPECT_EQ(a.level, "hard");
    EXPECT_EQ(a.seed, 7u);
    EXPECT_EQ(a.date, "2024-06-05T09:07:03Z");
    EXPECT_FALSE(a.complete);
    EXPECT_FALSE(a.passed);
    EXPECT_EQ(a.parts.size(), 3u);
    EXPECT_EQ(a.figure("windCorrectionRight"), start.windCorrection);
    // Goes through the JSON form alone, without a store or a file.
    auto back = attemptFromJson(attemptToJson(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts[2].name, "Wind correction");
    EXPECT_EQ(back->figures, a.figures);
    // Members of the wrong type are refused.
    Table j = attemptToJson(a);
    // A list holding a 1 is wrong for each of these: it is no text, number or flag, and its entry
    // is no part.
    for (const char* key : {"exercise", "seed", "score", "passed", "parts", "figures", "duration"}) {
        // A new copy for each key, so that exactly one member is wrong and the refusal can be put
        // down to it.
        Table bad = j;
        bad[key] = Table::array({1});
        EXPECT_FALSE(attemptFromJson(bad)) << key;
    }
    Table fractional = j;
    // A number, but not a whole one: it has to be refused, not quietly cut down to 70.
    fractional["score"] = 70.5;
    EXPECT_FALSE(attemptFromJson(fractional));
}

}  // namespace
