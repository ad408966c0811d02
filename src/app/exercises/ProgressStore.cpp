/*
 * Keeps the history of exercise attempts and the best results in one JSON file. load first tries
 * PlainReader, which scans the compact form that save writes; what it refuses is parsed as a JSON
 * tree and taken in entry by entry, noting whatever cannot be used. add appends an attempt,
 * updates its record and saves at once. Attempts are written as row texts, cached in rows_, whose
 * numbers point into names_, so cached rows and names have to be thrown away together. A file with
 * parts that could not be used is copied aside before save replaces it.
 */
#include "exercises/ProgressStore.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/Log.h"

namespace app::exercises {

using engine::store::Table;

namespace {

// The places in an attempt's row (version 2).
enum Slot : size_t {
    // The order is the file format. rowOf writes it, attemptFromRow and PlainReader::readAttempts
    // read it, and the run from kSeed to kComplete must also match kKeys in attemptFromRow.
    kExercise,
    kLevel,
    kSeed,
    kDate,
    kDuration,
    kScore,
    kPassed,
    kComplete,
    kParts,
    kFigures,
    kRowSize,  // then the members of a later version, when there are any
};

// Used as a limit on both sides, so the lowest int, -2147483648, is refused as well.
constexpr std::int64_t kIntMax = 2147483647;

// Texts made by this version never fail to print: a byte that is not UTF-8 shows as a replacement.
std::string dumped(const Table& j) { return j.dump(-1, ' ', false, Table::error_handler_t::replace); }

// A whole number that fits an int (JSON numbers may be fractions, negative or huge).
std::optional<int> wholeNumber(double d) {
    // 3.0 gives 3, while 3.5, infinity and 3000000000 give nothing. The range is tested before the
    // conversion, as converting a double that does not fit an int is undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= double(kIntMax)) return int(d);
    return std::nullopt;
}
std::optional<int> wholeNumber(const Table& j) {
    if (!j.is_number()) return std::nullopt;
    if (j.is_number_float()) return wholeNumber(j.get<double>());
    // The JSON library stores non-negative whole numbers as unsigned. They are compared as
    // unsigned, because a value above the signed 64-bit range would turn negative if it were read
    // as std::int64_t.
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        return v <= std::uint64_t(kIntMax) ? std::optional<int>(int(v)) : std::nullopt;
    }
    auto v = j.get<std::int64_t>();
    return v >= -kIntMax && v <= kIntMax ? std::optional<int>(int(v)) : std::nullopt;
}
std::optional<std::uint32_t> seedOf(const Table& j) {
    // A negative number or one written with a fraction, even 7.0, is not stored as unsigned and so
    // is no seed. The type is tested first so that the value is read only from a number of the
    // right kind.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xffffffffu)
        return std::uint32_t(j.get<std::uint64_t>());
    return std::nullopt;
}
std::optional<double> finiteNumber(const Table& j) {
    if (j.is_number() && std::isfinite(j.get<double>())) return j.get<double>();
    return std::nullopt;
}

// The reasons for the log: "its seed is not a whole number from 0 to 4294967295 (a string)".
std::string wrongType(const std::string& what, const char* should, const Table& j) {
    const std::string type = j.type_name();
    // Makes the bracket read well: "(a string)", "(an object)", "(an array)", and plain "(null)".
    const char* article = j.is_null() ? "" : j.is_object() || j.is_array() ? "an " : "a ";
    return "its " + what + " is not " + should + " (" + article + type + ")";
}

// Reads the members every version of an attempt shares from `get` (a member's value, or null when
// it is missing). Gives false with the reason when one is missing or of the wrong type.
template <class Get>
bool readCommon(Attempt& a, Get get, std::string& why) {
    auto fail = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    const Table* v = get("seed");
    if (!v) return fail("its seed is missing");
    if (auto s = seedOf(*v))
        a.seed = *s;
    else
        return fail(wrongType("seed", "a whole number from 0 to 4294967295", *v));
    if (!(v = get("date"))) return fail("its date is missing");
    if (!v->is_string()) return fail(wrongType("date", "a text", *v));
    a.date = v->get<std::string>();
    if (!(v = get("duration"))) return fail("its duration is missing");
    // Any finite number passes, whole or not.
    if (auto d = finiteNumber(*v))
        a.duration = *d;
    else
        return fail(wrongType("duration", "a number of seconds", *v));
    if (!(v = get("score"))) return fail("its score is missing");
    if (auto s = wholeNumber(*v))
        a.score = *s;
    else
        return fail(wrongType("score", "a whole number", *v));
    if (!(v = get("passed"))) return fail("its PASS or FAIL is missing");
    if (!v->is_boolean()) return fail(wrongType("PASS or FAIL", "true or false", *v));
    a.passed = v->get<bool>();
    // Files from before "complete" was kept: a passed attempt was a finished one.
    a.complete = a.passed;
    // `complete` is the one member that may be missing; the value set just before then stands.
    // When present it must still be a boolean.
    if ((v = get("complete"))) {
        if (!v->is_boolean()) return fail(wrongType("\"complete\"", "true or false", *v));
        a.complete = v->get<bool>();
    }
    return true;
}

// Reports failure through `ok` instead of the return value, so a caller can look up several names
// and test once. `why` is written only while `ok` is still true, which keeps the first reason. The
// result refers into `names`, or to a shared empty text on failure, so `names` must outlive it.
const std::string& nameAt(const Table& j, const std::vector<std::string>& names, const std::string& what,
                          bool& ok, std::string& why) {
    static const std::string none;
    auto i = wholeNumber(j);
    if (i && *i >= 0 && size_t(*i) < names.size()) return names[size_t(*i)];
    if (ok) why = "its " + what + " is not a place in the file's names";
    ok = false;
    return none;
}

// A list whose entries go in groups of n.
bool groupedList(const Table& list, size_t n, const char* what, const char* groups, std::string& why) {
    if (!list.is_array()) {
        why = wrongType(what, "a list", list);
        return false;
    }
    if (list.size() % n) {
        why = std::string("its ") + what + " are not " + groups;
        return false;
    }
    return true;
}

// An attempt of version 2 (a row; see the header).
std::optional<Attempt> attemptFromRow(const Table& row, const std::vector<std::string>& names,
                                      std::string& why) {
    // This length check covers every fixed place read below. A longer row gets past it and is
    // dealt with at the end.
    if (!row.is_array() || row.size() < kRowSize) {
        why = "it is not a row of " + std::to_string(size_t(kRowSize)) + " entries";
        return std::nullopt;
    }
    Attempt a;
    bool ok = true;
    a.exercise = nameAt(row[kExercise], names, "exercise", ok, why);
    a.level = nameAt(row[kLevel], names, "level", ok, why);
    if (!ok) return std::nullopt;
    static constexpr const char* kKeys[] = {"seed", "date", "duration", "score", "passed", "complete"};
    auto get = [&](const char* key) -> const Table* {
        // Turns a key into its place in the row: "score" is at index 3 of kKeys, so it is read
        // from kSeed + 3, which is kScore.
        for (size_t i = 0; i < std::size(kKeys); ++i)
            if (std::strcmp(kKeys[i], key) == 0) return &row[kSeed + i];
        return nullptr;
    };
    if (!readCommon(a, get, why)) return std::nullopt;
    const Table& parts = row[kParts];
    if (!groupedList(parts, 3, "parts", "in threes (name, points, out of)", why)) return std::nullopt;
    for (size_t i = 0; i < parts.size(); i += 3) {
        ScorePart p;
        p.name = nameAt(parts[i], names, "part's name", ok, why);
        auto points = wholeNumber(parts[i + 1]), outOf = wholeNumber(parts[i + 2]);
        // The name is checked before the numbers, because the message about the numbers quotes it.
        if (!ok) return std::nullopt;
        if (!points || !outOf) {
            why = "the points of its part \"" + p.name + "\" are not whole numbers";
            return std::nullopt;
        }
        p.points = *points;
        p.outOf = *outOf;
        a.parts.push_back(std::move(p));
    }
    const Table& figures = row[kFigures];
    if (!groupedList(figures, 2, "figures", "in pairs (key, value)", why)) return std::nullopt;
    for (size_t i = 0; i < figures.size(); i += 2) {
        const std::string& key = nameAt(figures[i], names, "figure's key", ok, why);
        auto value = finiteNumber(figures[i + 1]);
        if (!ok) return std::nullopt;
        if (!value) {
            why = "its figure \"" + key + "\" is not a number";
            return std::nullopt;
        }
        a.figures.emplace_back(key, *value);
    }
    if (row.size() > kRowSize) {
        // One more entry is allowed, and it must be an object: rowOf puts an attempt's unknown
        // members there, and keeping them in `extra` lets them survive the next save. Any other
        // surplus is refused, since it would be lost without notice.
        if (row.size() != kRowSize + 1 || !row[kRowSize].is_object()) {
            why = "it has entries this version does not know";
            return std::nullopt;
        }
        a.extra = row[kRowSize];
    }
    return a;
}

// Reads the file as this version writes it straight from its text, in one pass: a file of
// thousands of attempts would take several times longer built as a JSON tree first. It takes only
// the plain shape this version writes (texts without escapes or bytes beyond ASCII, numbers where
// numbers are due, no members it does not know); for anything else (a file of version 1, one edited
// by hand, one of a later version) it gives false, and the file is read as a whole, which takes any
// JSON and says what could not be used.
class PlainReader {
   public:
    // `rows` holds views into the text being read, not copies, so that text must stay alive and
    // unchanged until they have been copied.
    struct Out {
        std::vector<std::string> names;
        std::deque<Attempt> attempts;
        std::deque<std::string_view> rows;  // each attempt's text
        std::vector<bool> used;             // the names some attempt uses
        Table records = Table::object();
    };

    // At most `keep` attempts are kept, the newest.
    PlainReader(std::string_view text, size_t keep)
        : p_(text.data()), end_(text.data() + text.size()), keep_(keep) {}

    bool read(Out& out) {
        if (!take('{')) return false;
        bool version = false, names = false, attempts = false, records = false;
        for (bool first = true;; first = false) {
            if (take('}')) break;
            if (!first && !take(',')) return false;
            std::string_view key;
            if (!text(key) || !take(':')) return false;
            // True the first time a key is seen and false after that, so a member that occurs
            // twice sends the file to the full reader.
            auto once = [](bool& seen) { return !std::exchange(seen, true); };
            if (key == "version") {
                std::int64_t v = 0;
                if (!once(version) || !integer(v) || v != ProgressStore::kVersion) return false;
            } else if (key == "names") {
                if (!once(names) || !readNames(out)) return false;
            } else if (key == "attempts") {
                // The rows refer to the names, written before them.
                if (!names || !once(attempts) || !readAttempts(out)) return false;
            } else if (key == "records") {
                if (!once(records) || !readRecords(out.records)) return false;
            } else {
                return false;
            }
        }
        skipSpace();
        // Only white space may follow the closing brace. "records" may be missing, and "names"
        // needs no test here because "attempts" is not accepted without it.
        return p_ == end_ && version && attempts;
    }

   private:
    const char* p_;
    const char* end_;
    size_t keep_;
    // strtod expects the decimal point of the current locale, which may be a comma, so it is
    // looked up once for each reader.
    const char point_ = *std::localeconv()->decimal_point;

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // White space is skipped even when the character is not there, but nothing else is used up, so
    // a caller can try one character and then another.
    bool take(char c) {
        skipSpace();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool at(char c) {
        skipSpace();
        return p_ < end_ && *p_ == c;
    }
    // A list of items, each read by `item`: "[", items separated by commas, "]".
    template <class Item>
    bool list(Item item) {
        // An empty list is dealt with first, since the loop wants an item straight away. After a
        // comma another item must follow, so "[1,]" is refused.
        if (!take('[')) return false;
        if (take(']')) return true;
        do {
            if (!item()) return false;
        } while (take(','));
        return take(']');
    }
    // A text of printable ASCII without escapes.
    bool text(std::string_view& out) {
        // Gives the characters between the quotes as a view into the input. A backslash is
        // refused, so the next quote is bound to be the closing one.
        if (!take('"')) return false;
        const char* from = p_;
        while (p_ < end_ && *p_ != '"') {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c > 0x7e || c == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = std::string_view(from, size_t(p_ - from));
        ++p_;
        return true;
    }
    // A whole number as JSON writes one (no fraction, no exponent), of at most 18 digits.
    bool integer(std::int64_t& v) {
        skipSpace();
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        const char* from = p_;
        std::int64_t n = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9' && p_ - from < 19) n = n * 10 + (*p_++ - '0');
        const size_t digits = size_t(p_ - from);
        // Refuses what JSON does not allow, such as no digits or 007, and also -0.
        if (digits == 0 || digits > 18 || (digits > 1 && *from == '0') || (negative && n == 0)) return false;
        // Looks at the next character, so that 12.5 or 1e3 is refused as a whole and not read as
        // 12 or 1 with the rest left over.
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9'))) return false;
        v = negative ? -n : n;
        return true;
    }
    bool intValue(int& v) {
        std::int64_t n = 0;
        // The same range as wholeNumber, so both readers accept the same scores and points.
        if (!integer(n) || n < -kIntMax || n > kIntMax) return false;
        v = int(n);
        return true;
    }
    // A place in the names (marked as used).
    bool place(Out& out, size_t& i) {
        // The bound check lets the callers index `names` directly. The mark in `used` tells
        // readPlain afterwards whether the file's names are still needed.
        std::int64_t n = 0;
        if (!integer(n) || n < 0 || std::uint64_t(n) >= out.names.size()) return false;
        i = size_t(n);
        out.used[i] = true;
        return true;
    }
    // Any JSON number, read as the JSON library reads one (correctly rounded, whatever the locale).
    bool number(double& v) {
        skipSpace();
        const char* from = p_;
        auto digits = [&] {
            const char* d = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ > d;
        };
        if (p_ < end_ && *p_ == '-') ++p_;
        const char* whole = p_;
        // JSON wants at least one digit before the point and no leading zero: 0.5 passes, while .5
        // and 05 do not.
        if (!digits() || (p_ - whole > 1 && *whole == '0')) return false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
        }
        const size_t n = size_t(p_ - from);
        if (exactDecimal(from, p_, v)) return true;
        char buf[64];
        // strtod needs a text that ends in a zero byte, which a view does not have, so the number
        // is copied. One of 64 characters or more is left to the full reader.
        if (n >= sizeof buf) return false;
        std::memcpy(buf, from, n);
        buf[n] = 0;
        if (point_ != '.')
            if (char* dot = std::strchr(buf, '.')) *dot = point_;
        char* stop = nullptr;
        v = std::strtod(buf, &stop);
        // strtod must have used the whole text, and a number too large for a double, such as
        // 1e999, comes back infinite and is refused.
        return stop == buf + n && std::isfinite(v);
    }
    // Most figures have few digits and no exponent: their digits make a whole number below 2^53 and
    // the point a power of ten up to 10^22, both exact as doubles, so one division gives the correctly
    // rounded value, the same that strtod gives. False for any other number.
    static bool exactDecimal(const char* from, const char* to, double& v) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = *from == '-';
        std::uint64_t digits = 0;
        int count = 0, fraction = -1;
        // For 12.75 the digits make 1275 and the fraction has 2 places, so the result is 1275 /
        // 100. `fraction` stays -1 until the point is met. At most 15 digits are taken, leading
        // zeros included, which keeps the number below 2^53 and the index into kPowers within 15.
        // An exponent ends the attempt here.
        for (const char* c = from + negative; c < to; ++c) {
            if (*c == '.') {
                fraction = 0;
                continue;
            }
            if (*c < '0' || *c > '9' || ++count > 15) return false;
            digits = digits * 10 + std::uint64_t(*c - '0');
            if (fraction >= 0) ++fraction;
        }
        v = double(digits) / kPowers[fraction > 0 ? fraction : 0];
        if (negative) v = -v;
        return true;
    }
    bool boolean(bool& v) {
        skipSpace();
        auto word = [&](const char* w, size_t n) {
            // The remaining length is tested first so that memcmp does not read past the end of
            // the text. Letters after the word, as in "truex", are caught by the caller, which
            // expects a comma next.
            if (size_t(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return false;
            p_ += n;
            return true;
        };
        if (word("true", 4))
            v = true;
        else if (word("false", 5))
            v = false;
        else
            return false;
        return true;
    }

    bool readNames(Out& out) {
        bool ok = list([&] {
            std::string_view t;
            if (!text(t)) return false;
            out.names.emplace_back(t);
            return true;
        });
        // `used` gets its size here and place() writes to it by index, so the names have to be
        // read before the first attempt.
        out.used.assign(out.names.size(), false);
        return ok;
    }

    bool readAttempts(Out& out) {
        const std::vector<std::string>& names = out.names;
        // Follows the order of Slot entry by entry. Values are stored as they are read, and the
        // attempt joins the list only after its closing bracket, so a half-read one is never
        // added. A row with an eleventh entry fails at that bracket and goes to the full reader.
        return list([&] {
            skipSpace();
            const char* from = p_;
            Attempt a;
            size_t i = 0;
            std::int64_t seed = 0;
            std::string_view date;
            if (!take('[') || !place(out, i)) return false;
            a.exercise = names[i];
            if (!take(',') || !place(out, i)) return false;
            a.level = names[i];
            if (!take(',') || !integer(seed) || seed < 0 || seed > 0xffffffffll) return false;
            a.seed = std::uint32_t(seed);
            if (!take(',') || !text(date)) return false;
            a.date = date;
            if (!take(',') || !number(a.duration) || !take(',') || !intValue(a.score)) return false;
            if (!take(',') || !boolean(a.passed) || !take(',') || !boolean(a.complete) || !take(','))
                return false;
            bool parts = list([&] {
                ScorePart p;
                size_t name = 0;
                if (!place(out, name) || !take(',') || !intValue(p.points) || !take(',') ||
                    !intValue(p.outOf))
                    return false;
                p.name = names[name];
                a.parts.push_back(std::move(p));
                return true;
            });
            if (!parts || !take(',')) return false;
            bool figures = list([&] {
                size_t key = 0;
                double value = 0;
                if (!place(out, key) || !take(',') || !number(value)) return false;
                a.figures.emplace_back(names[key], value);
                return true;
            });
            if (!figures || !take(']')) return false;
            // The row's text from "[" to "]" is remembered so that save can write it again without
            // rebuilding it.
            out.rows.emplace_back(from, size_t(p_ - from));
            out.attempts.push_back(std::move(a));
            // Past the bound only the newest are kept.
            if (out.attempts.size() > keep_) {
                out.attempts.pop_front();
                out.rows.pop_front();
            }
            return true;
        });
    }
    // The records: a small object, read with the JSON library.
    bool readRecords(Table& records) {
        skipSpace();
        // skipObject finds the end of the object, so only this small piece is copied and parsed.
        const char* from = p_;
        if (!skipObject()) return false;
        auto t = engine::store::parse(std::string(from, p_));
        if (!t) return false;
        records = std::move(*t);
        return true;
    }
    // Past an object, brackets counted outside texts (the JSON library checks it afterwards).
    bool skipObject() {
        // White space is not skipped here; the caller has done that.
        if (p_ == end_ || *p_ != '{') return false;
        int depth = 0;
        bool inText = false, escaped = false;
        for (; p_ < end_; ++p_) {
            const char c = *p_;
            // Inside a text, brackets do not count, and a quote after a backslash does not end it.
            // In {"a":"}"} the first closing brace is therefore passed over and the second brings
            // the depth to 0.
            if (inText) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inText = false;
            } else if (c == '"') {
                inText = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                ++p_;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// Searches from the front, so the first of two figures with the same key wins.
std::optional<double> Attempt::figure(const std::string& key) const {
    for (const auto& [k, v] : figures)
        if (k == key) return v;
    return std::nullopt;
}

std::string isoDate(std::time_t when) {
    // The time is given in UTC whatever the machine's time zone: 0 becomes "1970-01-01T00:00:00Z".
    // In this form the texts sort in the order of time.
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// Exercise and level are stored as text keys and not as enum numbers, so the stored form does not
// hang on the order of the enums. Of each figure only the key and the value are kept.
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
    // Members carried over from a file are added last, and only under keys not yet taken, so they
    // cannot replace the attempt's own values.
    if (a.extra.is_object())
        for (const auto& [k, v] : a.extra.items())
            if (!j.contains(k)) j[k] = v;
    return j;
}

// Reads an attempt written as an object with named members. `why` may be null; it is written only
// on failure.
std::optional<Attempt> attemptFromJson(const Table& j, std::string* why) {
    std::string reason;
    auto fail = [&](std::string r) -> std::optional<Attempt> {
        if (why) *why = std::move(r);
        return std::nullopt;
    };
    if (!j.is_object()) return fail(std::string("it is not an object (a ") + j.type_name() + ")");
    auto get = [&](const char* key) -> const Table* {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    Attempt a;
    for (auto [key, out] : {std::pair{"exercise", &a.exercise}, std::pair{"level", &a.level}}) {
        const Table* v = get(key);
        if (!v) return fail(std::string("its ") + key + " is missing");
        if (!v->is_string()) return fail(wrongType(key, "a text", *v));
        *out = v->get<std::string>();
    }
    if (!readCommon(a, get, reason)) return fail(std::move(reason));
    // Parts and figures may be missing and the attempt then has none, but if they are present one
    // bad entry refuses the whole attempt.
    if (const Table* parts = get("parts")) {
        if (!parts->is_array()) return fail(wrongType("parts", "a list", *parts));
        for (const Table& p : *parts) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_string())
                return fail("one of its parts is not a name, points and out of");
            auto points = wholeNumber(p[1]), outOf = wholeNumber(p[2]);
            if (!points || !outOf)
                return fail("the points of its part \"" + p[0].get<std::string>() +
                            "\" are not whole numbers");
            a.parts.push_back({p[0].get<std::string>(), *points, *outOf});
        }
    }
    if (const Table* figures = get("figures")) {
        if (!figures->is_object()) return fail(wrongType("figures", "an object", *figures));
        for (const auto& [k, v] : figures->items()) {
            auto value = finiteNumber(v);
            if (!value) return fail("its figure \"" + k + "\" is not a number");
            a.figures.emplace_back(k, *value);
        }
    }
    static constexpr const char* kKnown[] = {"exercise", "level",  "seed",     "date",  "duration",
                                             "score",    "passed", "complete", "parts", "figures"};
    // Members with unknown keys go into `extra`. It stays null when there are none, and rowOf then
    // adds no entry for it.
    for (const auto& [k, v] : j.items())
        if (std::find(std::begin(kKnown), std::end(kKnown), k) == std::end(kKnown)) {
            if (a.extra.is_null()) a.extra = Table::object();
            a.extra[k] = v;
        }
    return a;
}

// The limit is at least one, so the attempt that add has just put in is not dropped again.
ProgressStore::ProgressStore(std::string fileName, size_t maxAttempts)
    : fileName_(std::move(fileName)), max_(std::max<size_t>(1, maxAttempts)) {}

bool ProgressStore::readPlain(const std::string& text, Table& records) {
    PlainReader::Out out;
    // Nothing in the store changes until the whole text has been accepted, so a refusal leaves it
    // ready for the other reader.
    if (!PlainReader(text, max_).read(out)) return false;
    attempts_ = std::move(out.attempts);
    // The views point into `text`, which lives only as long as the call to load, so the rows are
    // copied here.
    for (std::string_view row : out.rows) rows_.emplace_back(row);
    names_ = std::move(out.names);
    // If a name occurs twice, its first place is the one new rows will use; rows already read keep
    // their own numbers.
    for (size_t i = 0; i < names_.size(); ++i) nameIndex_.try_emplace(names_[i], int(i));
    // Names no attempt uses any more (the attempts that had them were dropped): the rows are made
    // again at the next save, with only the names they use.
    if (std::find(out.used.begin(), out.used.end(), false) != out.used.end()) forgetRows();
    records = std::move(out.records);
    return true;
}

void ProgressStore::readTable(const Table& file, Table& records) {
    bool dropped = false;
    // Only the first problem is kept for the log, while each one marks the file as partly
    // unusable.
    auto note = [&](std::string what) {
        if (problem_.empty()) problem_ = std::move(what);
        dropped = true;
    };
    // These names serve only to decode the rows. They are not put in names_; the attempts added
    // here get blank row texts, and save builds both anew.
    std::vector<std::string> names;
    if (auto it = file.find("names"); it != file.end()) {
        if (it->is_array() &&
            std::all_of(it->begin(), it->end(), [](const Table& n) { return n.is_string(); }))
            for (const Table& n : *it) names.push_back(n.get<std::string>());
        else
            note("its names are not a list of texts");
    }
    for (const auto& [key, value] : file.items()) {
        if (key == "version" || key == "names") continue;
        if (key == "attempts") {
            if (!value.is_array()) {
                note("its attempts are not a list");
                continue;
            }
            // Past the limit only the newest entries, at the end of the list, are read: with 1200
            // entries and a limit of 1000, reading starts at index 200. Entries skipped this way
            // are not counted as unusable, and messages number attempts from 1 by their place in
            // the file.
            const size_t first = value.size() > max_ ? value.size() - max_ : 0;
            for (size_t i = first; i < value.size(); ++i) {
                std::string why;
                const Table& entry = value[i];
                // The shape of each entry decides how it is read, not the file's version, so rows
                // and objects may stand side by side in one list.
                std::optional<Attempt> a =
                    entry.is_array() ? attemptFromRow(entry, names, why) : attemptFromJson(entry, &why);
                if (a) {
                    attempts_.push_back(std::move(*a));
                    rows_.emplace_back();
                } else {
                    ++unusableAttempts_;
                    note("attempt " + std::to_string(i + 1) + ": " + why);
                }
            }
        } else if (key == "records") {
            if (value.is_object())
                records = value;
            else
                note("its records are not an object");
        } else {
            // Members with unknown names are held here and written back by save.
            others_[key] = value;
        }
    }
    // The whole file is kept, not just the bad parts, so the copy set aside is complete.
    if (dropped) unusable_ = file;
}

// Takes the records that can be read and passes over the others; the result is false when at least
// one was passed over. Only bestScore is required.
bool ProgressStore::readRecords(const Table& records) {
    bool all = true;
    auto note = [&](std::string what) {
        if (problem_.empty()) problem_ = std::move(what);
        all = false;
    };
    for (const auto& [exercise, levels] : records.items()) {
        if (!levels.is_object()) {
            note("the records of " + exercise + " are not an object");
            continue;
        }
        for (const auto& [level, r] : levels.items()) {
            // For a value that is not an object, find is not called and end() stands for "not
            // found", so the one test below covers both cases.
            auto it = r.is_object() ? r.find("bestScore") : r.end();
            auto best = it != r.end() ? wholeNumber(*it) : std::nullopt;
            if (!best) {
                note("the record of " + exercise + " at the " + level + " level has no best score");
                continue;
            }
            Record& rec = recordFor(exercise, level);
            rec.bestScore = *best;
            if (auto s = r.find("bestStreak"); s != r.end())
                if (auto v = wholeNumber(*s)) rec.bestStreak = *v;
            if (auto n = r.find("attempts"); n != r.end())
                if (auto v = wholeNumber(*n)) rec.attempts = *v;
        }
    }
    return all;
}

engine::store::LoadStatus ProgressStore::load() {
    attempts_.clear();
    forgetRows();
    records_.clear();
    others_ = Table::object();
    unusable_.reset();
    problem_.clear();
    unusableAttempts_ = 0;
    auto text = engine::store::readText(engine::store::directory() / fileName_);
    Table records = Table::object();
    std::optional<Table> file;
    // When the quick reader succeeds, `file` stays empty; the code further down uses that to tell
    // which way was taken.
    if (!text || !readPlain(*text, records)) {
        attempts_.clear();
        forgetRows();
        if (text) file = engine::store::parse(*text);
        if (!file) {
            // No file, one that cannot be read or one that is not JSON: the store's own load says
            // which, and keeps it aside or remembers it as it does for every file.
            engine::store::LoadStatus status;
            file = engine::store::load(fileName_, &status);
            // When it did read this time (the file changed in between), it is taken as read.
            if (!file) return status;
        }
        readTable(*file, records);
    }
    // readRecords stands first in the condition so that it runs whatever unusable_ holds. After
    // the quick reader there is no parsed tree yet, so the text is parsed here, only when a copy
    // has to be kept. A file already marked by readTable is left as it is.
    if (!readRecords(records) && !unusable_) unusable_ = file ? std::move(file) : engine::store::parse(*text);
    // Records of an older file, or lost: the kept attempts give at least as much.
    std::vector<int> counted(records_.size(), 0);
    const Attempt* before = nullptr;
    size_t at = 0;
    for (const auto& a : attempts_) {
        // Attempts come in runs of the same exercise and level.
        if (!before || a.exercise != before->exercise || a.level != before->level) {
            // An index is kept and not a reference, because recordIndex may add a record.
            // `counted` grows with it so that the same index fits both.
            at = recordIndex(a.exercise, a.level);
            counted.resize(records_.size(), 0);
        }
        before = &a;
        Record& r = records_[at].second;
        r.bestScore = std::max(r.bestScore, a.score);
        r.bestStreak = std::max(r.bestStreak, int(a.figure("longestStreak").value_or(0)));
        ++counted[at];
    }
    // The larger number is taken, not the sum, as the stored count already includes the kept
    // attempts: 12 stored and 5 kept give 12, and with no stored record the count is 5.
    for (size_t i = 0; i < records_.size(); ++i)
        records_[i].second.attempts = std::max(records_[i].second.attempts, counted[i]);
    // Loading still counts as successful when parts were dropped. Nothing is written here; the
    // copy is made at the next save.
    if (unusable_) {
        std::string what = unusableAttempts_ ? std::to_string(unusableAttempts_) + " attempt" +
                                                   (unusableAttempts_ == 1 ? "" : "s") + " in "
                                             : "part of ";
        engine::print("progress: " + what + fileName_ + " could not be used (" + problem_ +
                      "); the file as it is will be kept beside it as " + fileName_ +
                      ".unused before it is next written");
    }
    return engine::store::LoadStatus::Loaded;
}

void ProgressStore::keepUnusedCopy() {
    if (!unusable_) return;
    namespace fs = std::filesystem;
    std::string name = fileName_ + ".unused";
    std::error_code ec;
    // Looks for a free name so that an earlier copy is not replaced: first ".unused", then
    // ".unused.1", ".unused.2" and so on.
    for (int i = 1; fs::exists(engine::store::directory() / name, ec) && i < 1000; ++i)
        name = fileName_ + ".unused." + std::to_string(i);
    // unusable_ is cleared only once the copy has been written. While it is still set, save
    // refuses to write.
    if (engine::store::save(*unusable_, name)) unusable_.reset();
}

// Adds an empty record when there is none for this pair, so the index returned is valid in every
// case. The search is linear, which suits a handful of exercises and levels.
size_t ProgressStore::recordIndex(const std::string& exercise, const std::string& level) {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].first.first == exercise && records_[i].first.second == level) return i;
    records_.push_back({{exercise, level}, Record{}});
    return records_.size() - 1;
}

Record& ProgressStore::recordFor(const std::string& exercise, const std::string& level) {
    return records_[recordIndex(exercise, level)].second;
}

// Counts one attempt more on each call, so it must be called once for each new attempt. An attempt
// without a "longestStreak" figure counts as a streak of 0.
void ProgressStore::noteRecord(const Attempt& a) {
    Record& r = recordFor(a.exercise, a.level);
    r.bestScore = std::max(r.bestScore, a.score);
    r.bestStreak = std::max(r.bestStreak, int(a.figure("longestStreak").value_or(0)));
    ++r.attempts;
}

// Rows hold numbers that point into names_, so neither can be dropped without the other. The
// entries stay in rows_ with empty texts, and an empty text tells save to build that row again.
void ProgressStore::forgetRows() {
    for (std::string& row : rows_) row.clear();
    names_.clear();
    nameIndex_.clear();
}

int ProgressStore::nameIndex(const std::string& name) {
    // The size before the insertion is the place the new name will get: the first name gets 0, the
    // next new one 1, and a known name gets its old number back.
    auto [it, fresh] = nameIndex_.try_emplace(name, int(names_.size()));
    if (fresh) names_.push_back(name);
    return it->second;
}

// May add to names_ through nameIndex, so the names can be written out only after all the rows
// have been built.
std::string ProgressStore::rowOf(const Attempt& a) {
    Table parts = Table::array();
    for (const auto& p : a.parts) {
        parts.push_back(nameIndex(p.name));
        parts.push_back(p.points);
        parts.push_back(p.outOf);
    }
    Table figures = Table::array();
    for (const auto& [key, value] : a.figures) {
        // A figure that is not a number would be written as null and make the attempt unreadable.
        if (!std::isfinite(value)) continue;
        figures.push_back(nameIndex(key));
        figures.push_back(value);
    }
    Table row = Table::array({nameIndex(a.exercise), nameIndex(a.level), a.seed, a.date,
                              std::isfinite(a.duration) ? a.duration : 0.0, a.score, a.passed, a.complete,
                              std::move(parts), std::move(figures)});
    // The optional last entry, written only when there is something in it; attemptFromRow reads it
    // back into `extra`.
    if (a.extra.is_object() && !a.extra.empty()) row.push_back(a.extra);
    return dumped(row);
}

// The new attempt gets an empty row text, which save fills. Both lists are shortened together
// because save pairs them by index. Records are not reduced when old attempts go, so their counts
// can exceed the number kept. If the result is false, the attempt is still in memory and the next
// save tries again.
bool ProgressStore::add(const Attempt& attempt) {
    attempts_.push_back(attempt);
    rows_.emplace_back();
    while (attempts_.size() > max_) {
        attempts_.pop_front();
        rows_.pop_front();
    }
    noteRecord(attempt);
    return save();
}

bool ProgressStore::save() {
    // Never replace what could not be used without keeping a copy of it first.
    keepUnusedCopy();
    if (unusable_) return false;
    size_t size = 256;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Only rows without a text are built, so adding one attempt to a long history does not
        // convert the whole history again.
        if (rows_[i].empty()) rows_[i] = rowOf(attempts_[i]);
        // The 6 is the length of the separator written before a row: a comma, a line break and
        // four spaces. The total only reserves memory and need not be exact.
        size += rows_[i].size() + 6;
    }
    // Records are nested by exercise and then level, the shape readRecords expects. A streak of 0
    // is left out and reads back as missing.
    Table records = Table::object();
    for (const auto& [key, r] : records_) {
        Table rec{{"bestScore", r.bestScore}, {"attempts", r.attempts}};
        if (r.bestStreak) rec["bestStreak"] = r.bestStreak;
        records[key.first][key.second] = std::move(rec);
    }
    // One attempt a line, between the names and the records.
    std::string text;
    text.reserve(size);
    // The text is put together by hand because the order of the members matters: PlainReader
    // refuses attempts that come before the names. By now the loop above has added every name the
    // rows need.
    text += "{\n  \"version\": " + std::to_string(kVersion) + ",\n  \"names\": ";
    text += dumped(Table(names_));
    text += ",\n  \"attempts\": [";
    for (size_t i = 0; i < rows_.size(); ++i) {
        text += i ? ",\n    " : "\n    ";
        text += rows_[i];
    }
    text += rows_.empty() ? "]" : "\n  ]";
    text += ",\n  \"records\": " + dumped(records);
    // Members this version does not know are written back last. They make PlainReader refuse the
    // file, so it goes through the full reader the next time.
    for (const auto& [key, value] : others_.items())
        text += ",\n  " + dumped(Table(key)) + ": " + dumped(value);
    text += "\n}\n";
    return engine::store::saveText(text, fileName_);
}

// Oldest first; an empty level matches every level. The pointers lead into attempts_, so they must
// not be kept once add has dropped those attempts or load has run.
std::vector<const Attempt*> ProgressStore::attemptsOf(const std::string& exercise,
                                                      const std::string& level) const {
    std::vector<const Attempt*> out;
    for (const auto& a : attempts_)
        if (a.exercise == exercise && (level.empty() || a.level == level)) out.push_back(&a);
    return out;
}

// Searches from the newest end, and null means there is no such attempt. The pointer is valid for
// as long as those of attemptsOf.
const Attempt* ProgressStore::last(const std::string& exercise, const std::string& level) const {
    for (auto it = attempts_.rbegin(); it != attempts_.rend(); ++it)
        if (it->exercise == exercise && (level.empty() || it->level == level)) return &*it;
    return nullptr;
}

// With an empty level the records of all levels are merged: best scores 80 and 95 with 4 and 6
// attempts give 95 and 10. The result is a copy, and it is empty when nothing matches, which
// differs from a record with a score of 0.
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
