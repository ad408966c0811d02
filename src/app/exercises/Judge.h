#pragma once
// What every judge shares: the phases of an attempt with the times they began, PASS or FAIL against
// the checkride tolerances with the moment one was first broken, a score out of 100 made of named
// parts, the few figures the debrief prints, the traces it plots, and an optional cue for the pilot.
//
// A judge has no display objects and reads nothing but what it is given, so each is tested with a
// table of flown paths. A flight judge is given a FlightSample every frame; the attempt ends when the
// judge reaches Done, or when the user stops it (stop()), after which it ignores further samples.
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "exercises/Exercise.h"
#include "exercises/FlightSample.h"

namespace app::exercises {

enum class Phase { Intercepting, Established, OffCourse, Done };
// "Intercepting", "Established", "Off course", "Done".
const char* phaseTitle(Phase phase);

struct PhaseChange {
    double t = 0;
    Phase phase = Phase::Intercepting;
};

struct ScorePart {
    std::string name;
    int points = 0;
    int outOf = 0;
};

// A number the debrief prints and the progress keeps: key for the file, label and unit for texts.
struct Figure {
    std::string key;
    std::string label;
    double value = 0;
    std::string unit;
};

struct ToleranceBreak {
    double t = 0;
    std::string what;  // "Needle beyond three-quarter scale"
};

// A judged quantity against time (or against the question number in a drill) with its tolerance
// band, as the debrief's plot shows it.
struct Trace {
    std::string name;  // "Course deviation"
    std::string unit;  // "º", "%", "s"
    std::vector<engine::Point> points;
    double bandLow = 0, bandHigh = 0;  // the values within tolerance
};

struct Result {
    bool complete = false;  // the attempt reached its end; false when it was stopped before
    bool passed = false;
    std::string verdict;  // one line: why it passed or failed
    std::optional<ToleranceBreak> firstBreak;
    int score = 0;  // the sum of the parts
    std::vector<ScorePart> parts;
    std::vector<Figure> figures;
    double duration = 0;  // seconds
    std::vector<PhaseChange> phases;
};

class Judge {
   public:
    virtual ~Judge() = default;

    // The user ends the attempt at time t; the result is then made of what was flown.
    void stop(double t);
    Phase phase() const { return phase_; }
    bool done() const { return phase_ == Phase::Done; }
    bool stopped() const { return stopped_; }
    // Every change of phase, the first one (the start) included.
    const std::vector<PhaseChange>& phases() const { return phases_; }
    const std::optional<ToleranceBreak>& firstBreak() const { return firstBreak_; }
    // A short cue for the pilot, for the hints switch; nothing when there is nothing to say.
    virtual std::optional<std::string> hint() const { return std::nullopt; }
    virtual Result result() const = 0;
    virtual std::vector<Trace> traces() const = 0;

   protected:
    void setPhase(double t, Phase phase);
    // Records the first break of a tolerance; later ones change nothing.
    void breakTolerance(double t, std::string what);
    // The result's common members (phases, break, duration, score from the parts).
    Result baseResult(std::vector<ScorePart> parts, std::vector<Figure> figures, std::string verdict,
                      bool passed) const;
    double startTime() const { return phases_.empty() ? 0 : phases_.front().t; }
    double lastTime_ = 0;
    bool started_ = false;

   private:
    Phase phase_ = Phase::Intercepting;
    bool stopped_ = false;
    std::vector<PhaseChange> phases_;
    std::optional<ToleranceBreak> firstBreak_;
};

// A judge that watches the flight frame by frame.
class FlightJudge : public Judge {
   public:
    // Ignored once the attempt is done or stopped.
    void observe(const FlightSample& sample);

   protected:
    virtual void judge(const FlightSample& sample) = 0;
    const std::optional<FlightSample>& lastSample() const { return last_; }

   private:
    std::optional<FlightSample> last_;
};

// Whole points for a measure: all of outOf up to `full`, none from `zero` on, in a straight line
// between, rounded half up. Works both ways (full may be above zero).
int linearPoints(int outOf, double value, double full, double zero);

// The mean of a value over time, each sample's value holding until the next sample comes (what an
// instrument showed during that interval).
class TimeWeightedMean {
   public:
    void add(double t, double value);
    double mean() const { return weight_ > 0 ? sum_ / weight_ : 0; }
    double duration() const { return weight_; }
    bool empty() const { return !have_; }

   private:
    bool have_ = false;
    double lastT_ = 0, lastValue_ = 0, sum_ = 0, weight_ = 0;
};

}  // namespace app::exercises
