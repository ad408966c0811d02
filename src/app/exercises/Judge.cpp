/*
 * Keeps the record shared by the judges: the log of phases, the first break and the last time
 * seen, from which the common part of a result is built. The first sample observed opens the log,
 * and its time becomes the start that durations are measured from. The scoring helpers turn a
 * measure into points and average a reading over time.
 */
#include "exercises/Judge.h"

#include <cmath>

namespace app::exercises {

const char* phaseTitle(Phase phase) {
    switch (phase) {
        case Phase::Intercepting:
            return "Intercepting";
        case Phase::Established:
            return "Established";
        case Phase::OffCourse:
            return "Off course";
        case Phase::Done:
            break;
    }
    return "Done";
}

void Judge::stop(double t) {
    if (done()) return;
    stopped_ = true;
    // A stop time before the last sample is moved up to it, so the phase log stays in time order.
    if (t < lastTime_) t = lastTime_;
    lastTime_ = t;
    setPhase(t, Phase::Done);
}

void Judge::setPhase(double t, Phase phase) {
    // The starting phase equals the member's initial value, so without the check for an empty log
    // it would never be recorded.
    if (!phases_.empty() && phase_ == phase) return;
    phase_ = phase;
    phases_.push_back({t, phase});
}

void Judge::breakTolerance(double t, std::string what) {
    if (!firstBreak_) firstBreak_ = ToleranceBreak{t, std::move(what)};
}

Result Judge::baseResult(std::vector<ScorePart> parts, std::vector<Figure> figures, std::string verdict,
                         bool passed) const {
    Result r;
    r.complete = done() && !stopped_;
    r.passed = passed && r.complete && !firstBreak_;
    if (!r.complete && verdict.empty()) verdict = "Stopped before the end";
    r.verdict = std::move(verdict);
    r.firstBreak = firstBreak_;
    for (const auto& p : parts) r.score += p.points;
    r.parts = std::move(parts);
    r.figures = std::move(figures);
    r.duration = lastTime_ - startTime();
    r.phases = phases_;
    return r;
}

void FlightJudge::observe(const FlightSample& sample) {
    if (done()) return;
    if (!started_) {
        started_ = true;
        setPhase(sample.t, Phase::Intercepting);
    }
    lastTime_ = sample.t;
    judge(sample);
    // Stored after judging, so during judge() lastSample() is still the previous sample.
    last_ = sample;
}

int linearPoints(int outOf, double value, double full, double zero) {
    double share;
    // Equal limits would divide by zero, so they act as a plain threshold.
    if (full == zero)
        share = value <= full ? 1 : 0;
    else
        share = (zero - value) / (zero - full);
    share = std::fmin(1, std::fmax(0, share));
    return int(std::floor(outOf * share + 0.5));
}

void TimeWeightedMean::add(double t, double value) {
    // Readings of 2 at 0 s, 4 at 3 s and any value at 4 s give (2 * 3 + 4 * 1) / 4 = 2.5. The
    // newest reading has no weight yet.
    if (have_ && t > lastT_) {
        sum_ += lastValue_ * (t - lastT_);
        weight_ += t - lastT_;
    }
    have_ = true;
    lastT_ = t;
    lastValue_ = value;
}

}  // namespace app::exercises
