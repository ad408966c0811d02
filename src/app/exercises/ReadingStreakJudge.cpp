/*
 * Turns timed question and tap events into a list of answers, from which the score, streaks and
 * trace are worked out afresh on request. questionShown appends an entry and opens it; answered
 * counts wrong taps on that last entry until a right tap closes it, so the next question can only
 * be added after that. Calls out of this order are ignored. Only the last entry can be unfinished,
 * and the readers leave it out of times and streaks.
 */
#include "exercises/ReadingStreakJudge.h"

#include <algorithm>
#include <cmath>

namespace app::exercises {

void ReadingStreakJudge::questionShown(double t) {
    if (done() || open_) return;
    if (!started_) {
        started_ = true;
        setPhase(t, Phase::Intercepting);
    }
    lastTime_ = std::max(lastTime_, t);
    answers_.push_back({t, t, 0, false});
    open_ = true;
}

void ReadingStreakJudge::answered(double t, bool right) {
    if (done() || !open_) return;
    lastTime_ = std::max(lastTime_, t);
    Answer& a = answers_.back();
    if (!right) {
        // The post-increment lets only a question's first wrong tap through; the open question is
        // last, so the list's size is its 1-based number.
        if (a.wrongTaps++ == 0)
            breakTolerance(t, "Wrong aircraft at question " + std::to_string(answers_.size()));
        return;
    }
    a.answeredAt = t;
    a.done = true;
    open_ = false;
    if (int(answers_.size()) >= questions_) setPhase(t, Phase::Done);
}

int ReadingStreakJudge::rightFirstTime() const {
    return int(std::count_if(answers_.begin(), answers_.end(),
                             [](const Answer& a) { return a.done && !a.wrongTaps; }));
}

std::optional<int> ReadingStreakJudge::firstWrongQuestion() const {
    for (size_t i = 0; i < answers_.size(); ++i)
        if (answers_[i].wrongTaps) return int(i + 1);
    return std::nullopt;
}

int ReadingStreakJudge::longestStreak() const {
    int best = 0, run = 0;
    for (const auto& a : answers_) {
        // A wrong tap on the open question breaks the run only once that question is answered.
        if (!a.done) break;
        run = a.wrongTaps ? 0 : run + 1;
        best = std::max(best, run);
    }
    return best;
}

int ReadingStreakJudge::currentStreak() const {
    int run = 0;
    for (const auto& a : answers_) {
        if (!a.done) break;
        run = a.wrongTaps ? 0 : run + 1;
    }
    return run;
}

Result ReadingStreakJudge::result() const {
    const int right = rightFirstTime(), streak = longestStreak();
    double total = 0;
    int answered = 0;
    for (const auto& a : answers_)
        if (a.done) {
            total += a.answeredAt - a.shownAt;
            ++answered;
        }
    const double meanTime = answered ? total / answered : 0;
    // Shares are taken of all questions, not of those answered: 7 right of 10 gives floor(60 * 0.7
    // + 0.5) = 42. With no answers the time part is 0, since a mean of 0 would otherwise count as
    // fast.
    std::vector<ScorePart> parts{
        {"Right first time", int(std::floor(double(kRightPoints) * right / questions_ + 0.5)), kRightPoints},
        {"Longest streak", int(std::floor(double(kStreakPoints) * streak / questions_ + 0.5)), kStreakPoints},
        {"Time per answer", answered ? linearPoints(kTimePoints, meanTime, kFullTime, kZeroTime) : 0,
         kTimePoints},
    };
    std::vector<Figure> figures{
        {"rightFirstTime", "Right first time", double(right), ""},
        {"longestStreak", "Longest streak", double(streak), ""},
    };
    if (answered) figures.push_back({"meanAnswerTime", "Time per answer", meanTime, "s"});
    // The small subtraction stops a product just above a whole number from rounding up; 7
    // questions need ceil(5.6) = 6.
    const bool passed = right >= int(std::ceil(kPassShare * questions_ - 1e-9));
    std::string verdict;
    if (done())
        verdict = std::to_string(right) + " of " + std::to_string(questions_) + " right at the first tap";
    // A drill judges no flight: a wrong tap costs points, not the PASS, unless there are too many.
    Result r = baseResult(std::move(parts), std::move(figures), std::move(verdict), passed);
    // Set again after baseResult, so the pass rests on completion and the share alone.
    r.passed = r.complete && passed;
    return r;
}

std::vector<Trace> ReadingStreakJudge::traces() const {
    Trace t{"Time per answer", "s", {}, 0, kFullTime};
    for (size_t i = 0; i < answers_.size(); ++i)
        if (answers_[i].done)
            t.points.push_back({double(i + 1), answers_[i].answeredAt - answers_[i].shownAt});
    return {t};
}

}  // namespace app::exercises
