#include "exercises/ProgressStore.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.h"

namespace app::exercises {

using engine::store::Table;

namespace {

constexpr int kVersion = 1;

// A whole number that fits an int (JSON numbers may be fractions, negative or huge).
std::optional<int> wholeNumber(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 2147483647.0) return int(d);
    return std::nullopt;
}
std::optional<int> wholeNumber(const Table& j) {
    if (!j.is_number()) return std::nullopt;
    if (j.is_number_float()) return wholeNumber(j.get<double>());
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        return v <= 2147483647u ? std::optional<int>(int(v)) : std::nullopt;
    }
    auto v = j.get<std::int64_t>();
    return v >= -2147483647 && v <= 2147483647 ? std::optional<int>(int(v)) : std::nullopt;
}

const Table* member(const Table& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// Builds one JSON value from parser events (the members this version keeps without reading).
class Capture {
   public:
    bool active() const { return active_; }
    void begin() {
        active_ = true;
        root_ = Table();
        stack_.clear();
    }
    // Gives true when the value is complete.
    bool value(Table&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return finish();
        }
        Table& top = *stack_.back();
        if (top.is_array())
            top.push_back(std::move(v));
        else
            top[key_] = std::move(v);
        return false;
    }
    void open(Table&& container) {
        Table* placed;
        if (stack_.empty()) {
            root_ = std::move(container);
            placed = &root_;
        } else if (stack_.back()->is_array()) {
            stack_.back()->push_back(std::move(container));
            placed = &stack_.back()->back();
        } else {
            placed = &((*stack_.back())[key_] = std::move(container));
        }
        stack_.push_back(placed);
    }
    bool close() {
        stack_.pop_back();
        return stack_.empty() && finish();
    }
    void key(std::string k) { key_ = std::move(k); }
    Table take() { return std::move(root_); }

   private:
    bool finish() {
        active_ = false;
        return true;
    }
    bool active_ = false;
    Table root_;
    std::vector<Table*> stack_;
    std::string key_;
};

// Reads the progress file from parser events straight into attempts: a file of thousands of them
// would take several times longer built as a JSON tree first.
class Reader : public nlohmann::json_sax<Table> {
   public:
    std::vector<std::optional<Attempt>> attempts;  // nothing: an attempt that cannot be used
    Table others = Table::object();
    std::optional<Table> records;
    bool dropped = false;  // something read could not be used
    std::string error;

    bool null() override { return scalar(Table(nullptr)); }
    bool boolean(bool v) override { return scalar(Table(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Table(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Table(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Table(v)); }
    bool string(string_t& v) override {
        // The texts of an attempt go straight to it: most of a large file is these.
        if (!capture_.active() && !frames_.empty()) {
            if (frames_.back() == Frame::Attempt) {
                if (std::string* field = textField()) {
                    *field = std::move(v);
                    return true;
                }
            } else if (frames_.back() == Frame::Part && partIndex_ == 0) {
                attempt_.parts.back().name = std::move(v);
                ++partIndex_;
                return true;
            }
        }
        return scalar(Table(std::move(v)));
    }
    bool binary(binary_t&) override { return scalar(Table()); }
    bool key(string_t& k) override {
        if (capture_.active())
            capture_.key(std::move(k));
        else
            key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

   private:
    enum class Frame { Root, List, Attempt, Parts, Part, Figures };
    enum class Target { Discard, Other, Records, Extra };
    struct Seen {
        bool exercise = false, level = false, date = false, seed = false, duration = false, score = false,
             passed = false, complete = false;
    };

    std::vector<Frame> frames_;
    std::string key_;
    Capture capture_;
    Target target_ = Target::Discard;
    std::string targetKey_;
    Attempt attempt_;
    bool attemptOK_ = true;
    Seen seen_;
    int partIndex_ = 0;

    // The attempt's text member named by the current key (marked as seen), or none.
    std::string* textField() {
        if (key_ == "exercise") return seen_.exercise = true, &attempt_.exercise;
        if (key_ == "level") return seen_.level = true, &attempt_.level;
        if (key_ == "date") return seen_.date = true, &attempt_.date;
        return nullptr;
    }

    void bad() {
        if (!frames_.empty() && frames_.back() != Frame::Root && frames_.back() != Frame::List)
            attemptOK_ = false;
    }
    void deliver() {
        Table v = capture_.take();
        switch (target_) {
            case Target::Other:
                others[targetKey_] = std::move(v);
                break;
            case Target::Records:
                records = std::move(v);
                break;
            case Target::Extra:
                attempt_.extra[targetKey_] = std::move(v);
                break;
            case Target::Discard:
                break;
        }
    }
    // A container whose content is kept whole (or skipped).
    bool captureContainer(Target target, bool object) {
        target_ = target;
        targetKey_ = key_;
        capture_.begin();
        capture_.open(object ? Table::object() : Table::array());
        return true;
    }

    bool open(bool object) {
        if (capture_.active()) {
            capture_.open(object ? Table::object() : Table::array());
            return true;
        }
        if (frames_.empty()) {
            if (!object) {
                error = "it is JSON but not an object";
                return false;
            }
            frames_.push_back(Frame::Root);
            return true;
        }
        switch (frames_.back()) {
            case Frame::Root:
                if (key_ == "attempts" && !object) {
                    frames_.push_back(Frame::List);
                    return true;
                }
                if (key_ == "records" && object) return captureContainer(Target::Records, true);
                if (key_ == "attempts" || key_ == "records") {
                    dropped = true;
                    return captureContainer(Target::Discard, object);
                }
                return captureContainer(Target::Other, object);
            case Frame::List:
                if (!object) {
                    dropped = true;
                    return captureContainer(Target::Discard, false);
                }
                attempt_ = Attempt{};
                attemptOK_ = true;
                seen_ = Seen{};
                frames_.push_back(Frame::Attempt);
                return true;
            case Frame::Attempt:
                if (key_ == "parts" && !object) {
                    frames_.push_back(Frame::Parts);
                    return true;
                }
                if (key_ == "figures" && object) {
                    frames_.push_back(Frame::Figures);
                    return true;
                }
                if (isKnown(key_)) {
                    attemptOK_ = false;
                    return captureContainer(Target::Discard, object);
                }
                return captureContainer(Target::Extra, object);
            case Frame::Parts:
                if (object) {
                    attemptOK_ = false;
                    return captureContainer(Target::Discard, true);
                }
                attempt_.parts.push_back({});
                partIndex_ = 0;
                frames_.push_back(Frame::Part);
                return true;
            case Frame::Part:
            case Frame::Figures:
                attemptOK_ = false;
                return captureContainer(Target::Discard, object);
        }
        return true;
    }

    bool close() {
        if (capture_.active()) {
            if (capture_.close()) deliver();
            return true;
        }
        const Frame f = frames_.back();
        frames_.pop_back();
        if (f == Frame::Part && partIndex_ != 3) attemptOK_ = false;
        if (f == Frame::Attempt) {
            const Seen& s = seen_;
            const bool complete =
                s.exercise && s.level && s.date && s.seed && s.duration && s.score && s.passed;
            if (!s.complete) attempt_.complete = attempt_.passed;
            if (!attemptOK_ || !complete) {
                dropped = true;
                attempts.emplace_back(std::nullopt);
            } else {
                attempts.emplace_back(std::move(attempt_));
            }
        }
        return true;
    }

    static bool isKnown(const std::string& k) {
        return k == "exercise" || k == "level" || k == "date" || k == "seed" || k == "duration" ||
               k == "score" || k == "passed" || k == "complete" || k == "parts" || k == "figures";
    }

    bool scalar(Table&& v) {
        if (capture_.active()) {
            if (capture_.value(std::move(v))) deliver();
            return true;
        }
        if (frames_.empty()) {
            error = "it is JSON but not an object";
            return false;
        }
        switch (frames_.back()) {
            case Frame::Root:
                if (key_ == "attempts" || key_ == "records")
                    dropped = true;
                else if (key_ != "version")
                    others[key_] = std::move(v);
                return true;
            case Frame::List:
                dropped = true;
                attempts.emplace_back(std::nullopt);
                return true;
            case Frame::Attempt:
                return attemptMember(std::move(v));
            case Frame::Parts:
                attemptOK_ = false;
                return true;
            case Frame::Part: {
                ScorePart& p = attempt_.parts.back();
                if (partIndex_ == 0 && v.is_string())
                    p.name = v.get<std::string>();
                else if (auto n = wholeNumber(v); n && (partIndex_ == 1 || partIndex_ == 2))
                    (partIndex_ == 1 ? p.points : p.outOf) = *n;
                else
                    attemptOK_ = false;
                ++partIndex_;
                return true;
            }
            case Frame::Figures:
                if (v.is_number())
                    attempt_.figures.emplace_back(key_, v.get<double>());
                else
                    attemptOK_ = false;
                return true;
        }
        return true;
    }

    bool attemptMember(Table&& v) {
        Attempt& a = attempt_;
        auto flag = [&](bool& out, bool& seen) {
            if (!v.is_boolean()) return bad();
            out = v.get<bool>();
            seen = true;
        };
        if (key_ == "exercise" || key_ == "level" || key_ == "date")
            bad();  // texts come through string(); anything else there is the wrong type
        else if (key_ == "passed")
            flag(a.passed, seen_.passed);
        else if (key_ == "complete")
            flag(a.complete, seen_.complete);
        else if (key_ == "seed") {
            if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xffffffffu) {
                a.seed = std::uint32_t(v.get<std::uint64_t>());
                seen_.seed = true;
            } else {
                bad();
            }
        } else if (key_ == "duration") {
            if (v.is_number() && std::isfinite(v.get<double>())) {
                a.duration = v.get<double>();
                seen_.duration = true;
            } else {
                bad();
            }
        } else if (key_ == "score") {
            if (auto n = wholeNumber(v)) {
                a.score = *n;
                seen_.score = true;
            } else {
                bad();
            }
        } else if (key_ == "parts" || key_ == "figures") {
            bad();
        } else {
            a.extra[key_] = std::move(v);
        }
        return true;
    }
};

}  // namespace

std::optional<double> Attempt::figure(const std::string& key) const {
    for (const auto& [k, v] : figures)
        if (k == key) return v;
    return std::nullopt;
}

std::string isoDate(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

Attempt makeAttempt(const ExerciseStart& start, const Result& result, std::time_t when) {
    Attempt a;
    a.exercise = exerciseKey(start.exercise);
    a.level = levelKey(start.level);
    a.seed = start.seed;
    a.date = isoDate(when);
    a.duration = result.duration;
    a.score = result.score;
    a.passed = result.passed;
    a.complete = result.complete;
    a.parts = result.parts;
    for (const auto& f : result.figures) a.figures.emplace_back(f.key, f.value);
    return a;
}

Table attemptToJson(const Attempt& a) {
    Table parts = Table::array();
    for (const auto& p : a.parts) parts.push_back(Table::array({p.name, p.points, p.outOf}));
    Table figures = Table::object();
    for (const auto& [k, v] : a.figures) figures[k] = v;
    Table j{{"exercise", a.exercise},
            {"level", a.level},
            {"seed", a.seed},
            {"date", a.date},
            {"duration", a.duration},
            {"score", a.score},
            {"passed", a.passed},
            {"complete", a.complete},
            {"parts", std::move(parts)},
            {"figures", std::move(figures)}};
    if (a.extra.is_object())
        for (const auto& [k, v] : a.extra.items())
            if (!j.contains(k)) j[k] = v;
    return j;
}

std::optional<Attempt> attemptFromJson(const Table& j) {
    // The same reading as the file's, on one attempt.
    Reader reader;
    const std::string text = Table{{"attempts", Table::array({j})}}.dump();
    if (!Table::sax_parse(text, &reader) || reader.attempts.size() != 1) return std::nullopt;
    return std::move(reader.attempts.front());
}

ProgressStore::ProgressStore(std::string fileName, size_t maxAttempts)
    : fileName_(std::move(fileName)), max_(std::max<size_t>(1, maxAttempts)) {}

bool ProgressStore::readFile(const std::string& text, bool& dropped, Table& records) {
    Reader reader;
    bool parsed = false;
    try {
        parsed = Table::sax_parse(text, &reader);
    } catch (const nlohmann::json::exception& e) {
        reader.error = e.what();
    }
    if (!parsed) return false;
    dropped = reader.dropped;
    // Past the bound only the newest are kept.
    const size_t first = reader.attempts.size() > max_ ? reader.attempts.size() - max_ : 0;
    for (size_t i = first; i < reader.attempts.size(); ++i)
        if (reader.attempts[i]) attempts_.push_back(std::move(*reader.attempts[i]));
    others_ = std::move(reader.others);
    if (reader.records) records = std::move(*reader.records);
    return true;
}

engine::store::LoadStatus ProgressStore::load() {
    attempts_.clear();
    json_.reset();
    records_.clear();
    others_ = Table::object();
    unusable_.reset();
    std::string reason;
    auto text = engine::store::readText(engine::store::directory() / fileName_, &reason);
    bool dropped = false;
    Table records = Table::object();
    if (!text || !readFile(*text, dropped, records)) {
        // No file, one that cannot be read or one that is not JSON: the store's own load says which,
        // and keeps it aside or remembers it as it does for every file.
        attempts_.clear();
        engine::store::LoadStatus status;
        auto table = engine::store::load(fileName_, &status);
        if (!table) return status;
        // It did read this time (the file changed in between): take it as read.
        text = table->dump();
        if (!readFile(*text, dropped, records)) return status;
    }

    if (records.is_object()) {
        for (const auto& [exercise, levels] : records.items()) {
            if (!levels.is_object()) {
                dropped = true;
                continue;
            }
            for (const auto& [level, r] : levels.items()) {
                const Table* best = r.is_object() ? member(r, "bestScore") : nullptr;
                auto b = best ? wholeNumber(*best) : std::nullopt;
                if (!b) {
                    dropped = true;
                    continue;
                }
                Record& rec = recordFor(exercise, level);
                rec.bestScore = *b;
                if (const Table* s = member(r, "bestStreak"))
                    if (auto v = wholeNumber(*s)) rec.bestStreak = *v;
                if (const Table* n = member(r, "attempts"))
                    if (auto v = wholeNumber(*n)) rec.attempts = *v;
            }
        }
    }
    // Records of an older file, or lost: the kept attempts give at least as much.
    for (const auto& a : attempts_) {
        Record& r = recordFor(a.exercise, a.level);
        r.bestScore = std::max(r.bestScore, a.score);
        r.bestStreak = std::max(r.bestStreak, int(a.figure("longestStreak").value_or(0)));
    }
    for (auto& r : records_) {
        int n = 0;
        for (const auto& a : attempts_) n += a.exercise == r.first.first && a.level == r.first.second;
        r.second.attempts = std::max(r.second.attempts, n);
    }
    if (dropped) {
        engine::print("progress: part of " + fileName_ + " could not be used; a copy is kept beside it");
        // Read again as a whole (rare): the copy is the file as it was.
        unusable_ = engine::store::parse(*text);
    }
    return engine::store::LoadStatus::Loaded;
}

void ProgressStore::keepUnusedCopy() {
    if (!unusable_) return;
    namespace fs = std::filesystem;
    std::string name = fileName_ + ".unused";
    std::error_code ec;
    for (int i = 1; fs::exists(engine::store::directory() / name, ec) && i < 1000; ++i)
        name = fileName_ + ".unused." + std::to_string(i);
    if (engine::store::save(*unusable_, name)) unusable_.reset();
}

Record& ProgressStore::recordFor(const std::string& exercise, const std::string& level) {
    for (auto& r : records_)
        if (r.first.first == exercise && r.first.second == level) return r.second;
    records_.push_back({{exercise, level}, Record{}});
    return records_.back().second;
}

void ProgressStore::noteRecord(const Attempt& a) {
    Record& r = recordFor(a.exercise, a.level);
    r.bestScore = std::max(r.bestScore, a.score);
    r.bestStreak = std::max(r.bestStreak, int(a.figure("longestStreak").value_or(0)));
    ++r.attempts;
}

bool ProgressStore::add(const Attempt& attempt) {
    attempts_.push_back(attempt);
    if (json_) json_->push_back(attemptToJson(attempt));
    while (attempts_.size() > max_) {
        attempts_.pop_front();
        if (json_) json_->erase(json_->begin());
    }
    noteRecord(attempt);
    return save();
}

bool ProgressStore::save() {
    // Never replace what could not be used without keeping a copy of it first.
    keepUnusedCopy();
    if (unusable_) return false;
    if (!json_) {
        json_ = Table::array();
        json_->get_ref<Table::array_t&>().reserve(attempts_.size() + 1);
        for (const auto& a : attempts_) json_->push_back(attemptToJson(a));
    }
    Table records = Table::object();
    for (const auto& [key, r] : records_) {
        Table rec{{"bestScore", r.bestScore}, {"attempts", r.attempts}};
        if (r.bestStreak) rec["bestStreak"] = r.bestStreak;
        records[key.first][key.second] = std::move(rec);
    }
    Table file = Table::object();
    file["version"] = kVersion;
    // The attempts go into the file for the save and come back after it: no copy of them is made.
    file["attempts"] = std::move(*json_);
    file["records"] = std::move(records);
    for (const auto& [key, value] : others_.items())
        if (!file.contains(key)) file[key] = value;
    const bool ok = engine::store::save(file, fileName_);
    json_ = std::move(file["attempts"]);
    return ok;
}

std::vector<const Attempt*> ProgressStore::attemptsOf(const std::string& exercise,
                                                      const std::string& level) const {
    std::vector<const Attempt*> out;
    for (const auto& a : attempts_)
        if (a.exercise == exercise && (level.empty() || a.level == level)) out.push_back(&a);
    return out;
}

const Attempt* ProgressStore::last(const std::string& exercise, const std::string& level) const {
    for (auto it = attempts_.rbegin(); it != attempts_.rend(); ++it)
        if (it->exercise == exercise && (level.empty() || it->level == level)) return &*it;
    return nullptr;
}

std::optional<Record> ProgressStore::record(const std::string& exercise, const std::string& level) const {
    std::optional<Record> out;
    for (const auto& [key, r] : records_) {
        if (key.first != exercise || (!level.empty() && key.second != level)) continue;
        if (!out) {
            out = r;
            continue;
        }
        out->bestScore = std::max(out->bestScore, r.bestScore);
        out->bestStreak = std::max(out->bestStreak, r.bestStreak);
        out->attempts += r.attempts;
    }
    return out;
}

}  // namespace app::exercises
