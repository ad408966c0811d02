#pragma once
// What the debrief shows of a judged attempt, made from the judge and the flown positions: the plot
// of the judged deviation with its band, phases and first break, and the map of the flown track over
// the ideal one. The debrief screen hands these to DeviationPlot and TrackMap.
#include <vector>

#include "UIComponents/DeviationPlot.h"
#include "UIComponents/TrackMap.h"
#include "exercises/ExerciseStart.h"
#include "exercises/Judge.h"

namespace app::exercises {

// The positions flown, kept a quarter of a second apart (a frame-by-frame log of a long attempt
// would hold tens of thousands of points that no map can show).
class FlightLog {
   public:
    static constexpr double kSpacing = 0.25;  // seconds
    void add(const FlightSample& s);
    const std::vector<engine::Point>& positions() const { return positions_; }
    // Where the aircraft was at time t (the nearest logged place before it).
    std::optional<engine::Point> positionAt(double t) const;
    bool empty() const { return positions_.empty(); }

   private:
    std::vector<double> times_;
    std::vector<engine::Point> positions_;
    double lastKept_ = 0;
    bool tail_ = false;  // the last point is the newest sample, kept only as the track's end
};

// The colour the debrief gives a phase.
engine::Color phaseColour(Phase phase);

PlotData plotFor(const Judge& judge);
TrackData trackFor(const ExerciseStart& start, const FlightLog& log, const Judge& judge);

}  // namespace app::exercises
