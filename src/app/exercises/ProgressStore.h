#pragma once
// Every finished attempt, kept in "progress.json" in the documents folder through the engine's store
// (a temporary file swapped in by one rename, so a kill during a save leaves the previous file whole;
// a file that does not read as JSON is kept beside as progress.json.bad).
//
// The file (version 2): {"version": 2, "names": [text ...], "attempts": [oldest first ...],
// "records": {exercise: {level: {...}}}}. The texts every attempt repeats (exercise and level keys,
// the names of the score's parts, the keys of the figures) are written once in "names" and an
// attempt gives their place in it, so an attempt is one short row:
//     [exercise, level, seed, date, duration, score, passed, complete,
//      [part, points, outOf, part, points, outOf ...], [figure, value, figure, value ...]]
// with exercise, level, part and figure as places in "names" and the date as UTC text; members of a
// later version follow in an object as the row's eleventh entry.
// Files of version 1 hold each attempt as an object: {"exercise", "level", "seed", "date",
// "duration", "score", "passed", "complete", "parts": [[name, points, outOf] ...],
// "figures": {key: value ...}}; they load as they are and are written back as version 2.
//
// At most 1,000 attempts are kept, the oldest dropped first; the records (best score, best streak,
// how many attempts) are kept apart so that dropping old attempts never loses a best. Members and
// attempts this version does not know are written back as they were read. A file that reads as JSON
// but holds something this version cannot use (attempts that are not a list, an attempt with a
// member of the wrong type) is copied aside once, as progress.json.unused (or .unused.N), before the
// first save replaces it, so nothing of the user's is lost; the log says what could not be used.
//
// A save writes the whole file, but each attempt's row is made once, when it is added (or read), and
// kept: a save joins the rows with the few lines around them.
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Store.h"
#include "exercises/ExerciseStart.h"
#include "exercises/Judge.h"

namespace app::exercises {

struct Attempt {
    std::string exercise;  // exerciseKey
    std::string level;     // levelKey
    std::uint32_t seed = 0;
    std::string date;     // UTC, "2024-06-05T09:07:03Z"
    double duration = 0;  // seconds
    int score = 0;
    bool passed = false;
    bool complete = false;  // false: stopped before the end
    std::vector<ScorePart> parts;
    std::vector<std::pair<std::string, double>> figures;
    // Members written by a later version, written back as they were read (null when there are none).
    engine::store::Table extra;

    std::optional<double> figure(const std::string& key) const;
};

struct Record {
    int bestScore = 0;
    int bestStreak = 0;  // the reading drill's longest run right at the first tap
    int attempts = 0;    // every attempt ever stored, dropped ones included
};

class ProgressStore {
   public:
    static constexpr size_t kMaxAttempts = 1000;
    static constexpr const char* kFileName = "progress.json";
    static constexpr int kVersion = 2;

    explicit ProgressStore(std::string fileName = kFileName, size_t maxAttempts = kMaxAttempts);

    // Reads the file (nothing there: no attempts). Gives what the store found.
    engine::store::LoadStatus load();
    // Keeps the attempt, drops the oldest past the bound, updates the record and saves. False when
    // the file could not be written: the attempt stays here and goes with the next save.
    bool add(const Attempt& attempt);
    bool save();

    // Oldest first.
    const std::deque<Attempt>& attempts() const { return attempts_; }
    // The attempts of one exercise (and level, unless empty), oldest first.
    std::vector<const Attempt*> attemptsOf(const std::string& exercise, const std::string& level = "") const;
    const Attempt* last(const std::string& exercise, const std::string& level = "") const;
    // The record of one exercise at one level, or over both levels when level is empty.
    std::optional<Record> record(const std::string& exercise, const std::string& level = "") const;

   private:
    bool readPlain(const std::string& text, engine::store::Table& records);
    void readTable(const engine::store::Table& file, engine::store::Table& records);
    bool readRecords(const engine::store::Table& records);
    void keepUnusedCopy();
    void noteRecord(const Attempt& a);
    size_t recordIndex(const std::string& exercise, const std::string& level);
    Record& recordFor(const std::string& exercise, const std::string& level);
    int nameIndex(const std::string& name);
    std::string rowOf(const Attempt& a);
    void forgetRows();

    std::string fileName_;
    size_t max_;
    std::deque<Attempt> attempts_;
    // The row of each attempt as the file holds it, in step with attempts_ (empty: not made yet).
    std::deque<std::string> rows_;
    // The file's "names", which the rows refer to; only added to while the rows are kept.
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> nameIndex_;
    engine::store::Table others_ = engine::store::Table::object();  // unknown top-level members
    // exercise -> level -> record
    std::vector<std::pair<std::pair<std::string, std::string>, Record>> records_;
    std::optional<engine::store::Table> unusable_;  // the file as read, when part of it was not used
    std::string problem_;                           // the first thing that could not be used
    int unusableAttempts_ = 0;
};

// The attempt a finished (or stopped) judge makes of its start, at the given moment.
Attempt makeAttempt(const ExerciseStart& start, const Result& result, std::time_t when);
std::string isoDate(std::time_t when);

// One attempt as a JSON object, as files of version 1 hold it, and back; nothing when a member is
// missing or of the wrong type (what is wrong in why, when given).
engine::store::Table attemptToJson(const Attempt& a);
std::optional<Attempt> attemptFromJson(const engine::store::Table& j, std::string* why = nullptr);

}  // namespace app::exercises
