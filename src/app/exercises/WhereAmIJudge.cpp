/*
 * Runs a drill of questions, each opened by questionShown and closed by tapped, and scores the
 * taps by distance and time. One Answer per question holds everything; the streaks, counts,
 * figures and score are worked out from that list on demand, so they cannot drift apart. At most
 * one question is open, and it is the last in the list.
 */
#include "exercises/WhereAmIJudge.h"

#include <algorithm>
#include <cmath>

#include "globals.h"

namespace app::exercises {

int longestRun(const std::vector<bool>& right) {
    int best = 0, run = 0;
    for (bool r : right) {
        run = r ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

int currentRun(const std::vector<bool>& right) {
    int run = 0;
    for (bool r : right) run = r ? run + 1 : 0;
    return run;
}

void WhereAmIJudge::questionShown(double t, engine::Point truth) {
    if (done() || open_) return;
    if (!started_) {
        started_ = true;
        setPhase(t, Phase::Intercepting);
    }
    // Keeps the judge's clock from running backwards when a caller passes an earlier time.
    lastTime_ = std::max(lastTime_, t);
    // The tap starts out equal to the truth as a filler; done stays false until a real tap
    // arrives, and readers of the list skip entries without it.
    answers_.push_back({t, t, truth, truth, 0, false});
    open_ = true;
}

std::optional<double> WhereAmIJudge::tapped(double t, engine::Point where) {
    if (done() || !open_) return std::nullopt;
    lastTime_ = std::max(lastTime_, t);
    Answer& a = answers_.back();
    // A tap stamped before its question counts as zero seconds, so it cannot pull the mean time
    // below zero.
    a.answeredAt = std::max(t, a.shownAt);
    a.tap = where;
    // Both points are in feet, so the straight-line distance is divided down to nautical miles.
    a.offNM = std::hypot(where.x - a.truth.x, where.y - a.truth.y) / kFeetPerNM;
    a.done = true;
    open_ = false;
    // Exactly 1 NM still counts as right, the same limit as in rights() and Fix::right(). The
    // three must change together.
    if (a.offNM > kRightNM)
        breakTolerance(t, "More than 1 NM off at question " + std::to_string(answers_.size()));
    if (int(answers_.size()) >= questions_) setPhase(t, Phase::Done);
    return a.offNM;
}

std::vector<bool> WhereAmIJudge::rights() const {
    std::vector<bool> out;
    for (const auto& a : answers_)
        if (a.done) out.push_back(a.offNM <= kRightNM);
    return out;
}

std::vector<WhereAmIJudge::Fix> WhereAmIJudge::fixes() const {
    std::vector<Fix> out;
    for (const auto& a : answers_)
        if (a.done) out.push_back({a.truth, a.tap, a.offNM});
    return out;
}

int WhereAmIJudge::right() const {
    const auto r = rights();
    return int(std::count(r.begin(), r.end(), true));
}

Result WhereAmIJudge::result() const {
    double time = 0, off = 0;
    int answered = 0;
    for (const auto& a : answers_)
        if (a.done) {
            time += a.answeredAt - a.shownAt;
            off += a.offNM;
            ++answered;
        }
    // With nothing answered the means stay 0, which would earn full points as a distance or time;
    // the parts below therefore test answered as well.
    const double meanTime = answered ? time / answered : 0, meanOff = answered ? off / answered : 0;
    const int r = right(), streak = longestStreak();
    // Rounds halves up, over all the questions rather than those answered: 7 right of 10 gives 35
    // of 50 points, and 2 of 3 gives 33.
    auto share = [&](int outOf, int n) { return int(std::floor(double(outOf) * n / questions_ + 0.5)); };
    // The distance and time parts count for the share of the questions answered.
    auto answeredShare = [&](int points) {
        // Without this scaling one quick, close tap would earn both parts in full. With 5 of 10
        // answered, 15 points become 7.5 and round to 8.
        return int(std::floor(points * double(answered) / questions_ + 0.5));
    };
    std::vector<ScorePart> parts{
        {"Right", share(kRightPoints, r), kRightPoints},
        {"Longest streak", share(kStreakPoints, streak), kStreakPoints},
        {"Mean distance off",
         answered ? answeredShare(linearPoints(kDistancePoints, meanOff, kDistanceFull, kDistanceZero)) : 0,
         kDistancePoints},
        {"Time per answer",
         answered ? answeredShare(linearPoints(kTimePoints, meanTime, kTimeFull, kTimeZero)) : 0,
         kTimePoints},
    };
    std::vector<Figure> figures{
        {"right", "Right", double(r), ""},
        {"longestStreak", "Longest streak", double(streak), ""},
    };
    if (answered) {
        figures.push_back({"meanDistanceOff", "Mean distance off", meanOff, " NM"});
        figures.push_back({"meanAnswerTime", "Time per answer", meanTime, "s"});
    }
    // The small subtraction stops a product that lands a hair above a whole number from being
    // rounded up to one more right answer. Ten questions need 8, seven need 6.
    const bool passed = r >= int(std::ceil(kPassShare * questions_ - 1e-9));
    std::string verdict;
    if (done()) verdict = std::to_string(r) + " of " + std::to_string(questions_) + " within 1 NM";
    // A miss costs points, not the PASS, unless there are too many.
    Result res = baseResult(std::move(parts), std::move(figures), std::move(verdict), passed);
    // Must follow baseResult, which fills in complete: 8 right after 8 questions of 10 is not yet
    // a pass.
    res.passed = res.complete && passed;
    return res;
}

std::vector<Trace> WhereAmIJudge::traces() const {
    Trace t{"Distance off", "NM", {}, 0, kRightNM};
    // The horizontal value is the question's number from 1, not a time.
    for (size_t i = 0; i < answers_.size(); ++i)
        if (answers_[i].done) t.points.push_back({double(i + 1), answers_[i].offNM});
    return {t};
}

}  // namespace app::exercises
