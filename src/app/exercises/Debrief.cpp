/*
 * Turns a judged attempt into plain data for the plot and the map. The flight log thins the
 * samples as they arrive, and the map takes its track and the place of the break from it. The plot
 * is built from the judge alone, with question numbers along the axis for drills and seconds for
 * flights. Both builders recognise the drills by their judge's type.
 */
#include "exercises/Debrief.h"

#include <algorithm>
#include <cmath>

#include "exercises/ReadingStreakJudge.h"
#include "exercises/WhereAmIJudge.h"

namespace app::exercises {

// Keeps a place every kSpacing seconds plus one movable end point, so the track always reaches the
// newest sample. Samples at 0, 0.1, 0.2 and 0.3 s leave 0 and 0.3: the one at 0.1 is added as the
// tail, 0.2 overwrites it and 0.3 replaces it as a kept place. Both vectors must change together,
// since positionAt() pairs them by index.
void FlightLog::add(const FlightSample& s) {
    if (times_.empty() || s.t - lastKept_ >= kSpacing) {
        if (tail_) {  // the end so far gives way to the next kept place
            times_.pop_back();
            positions_.pop_back();
        }
        times_.push_back(s.t);
        positions_.push_back(s.position);
        lastKept_ = s.t;
        tail_ = false;
    } else if (tail_) {
        // The newest place stays the end of the track.
        times_.back() = s.t;
        positions_.back() = s.position;
    } else {
        // lastKept_ is left alone here: if the tail moved it, closely spaced samples would never
        // reach the spacing and no further place would be kept.
        times_.push_back(s.t);
        positions_.push_back(s.position);
        tail_ = true;
    }
}

std::optional<engine::Point> FlightLog::positionAt(double t) const {
    if (times_.empty()) return std::nullopt;
    // Finds the first place later than t and steps back one, so times must be added in rising
    // order. With places at 0, 0.25 and 0.5, t = 0.3 gives the one at 0.25; a time before the
    // first place gives the first.
    auto it = std::upper_bound(times_.begin(), times_.end(), t);
    if (it == times_.begin()) return positions_.front();
    return positions_[size_t(it - times_.begin()) - 1];
}

engine::Color phaseColour(Phase phase) {
    switch (phase) {
        case Phase::Intercepting:
            return engine::Color::rgb(0.58, 0.6, 0.65);
        case Phase::Established:
            return engine::Color::rgb(0.26, 0.62, 0.34);
        case Phase::OffCourse:
            return engine::Color::rgb(0.86, 0.3, 0.24);
        case Phase::Done:
            break;
    }
    return engine::Color::rgb(0.4, 0.4, 0.4);
}

PlotData plotFor(const Judge& judge) {
    static const engine::Color kColours[] = {engine::Color::rgb(0.1, 0.36, 0.8),
                                             engine::Color::rgb(0.92, 0.5, 0.1)};
    PlotData d;
    const auto traces = judge.traces();
    // Each cast gives null for any other kind of judge, and the pointers serve below as the test
    // for a drill.
    const auto* streak = dynamic_cast<const ReadingStreakJudge*>(&judge);
    const auto* where = dynamic_cast<const WhereAmIJudge*>(&judge);
    // The drills are plotted by question, the flights by time.
    const bool drill = streak || where;
    d.xAxis = drill ? PlotData::XAxis::Count : PlotData::XAxis::Time;
    d.xTitle = drill ? "question" : "time";
    if (!traces.empty()) {
        d.unit = traces[0].unit;
        // One band is drawn for the whole plot, taken from the first trace, so traces shown
        // together need to share their unit and limits.
        d.band = std::make_pair(traces[0].bandLow, traces[0].bandHigh);
        if (traces.size() == 1)
            d.title = traces[0].name + " (" + traces[0].unit + ")";
        else
            d.title =
                traces[0].unit == "%" ? "Needles (% of full scale)" : "Deviation (" + traces[0].unit + ")";
    }
    for (size_t i = 0; i < traces.size(); ++i)
        d.series.push_back({traces[i].name, kColours[i % 2], traces[i].points});

    // The phases as spans from each change to the next, the last one to the end.
    const auto& phases = judge.phases();
    // Phase and break times are on the samples' clock; subtracting the first phase's time puts
    // them on the plot's axis, which starts at 0.
    const double t0 = phases.empty() ? 0 : phases.front().t;
    if (!drill)
        for (size_t i = 0; i < phases.size(); ++i) {
            if (phases[i].phase == Phase::Done) break;
            const double end = i + 1 < phases.size() ? phases[i + 1].t : phases[i].t;
            d.spans.push_back(
                {phases[i].t - t0, end - t0, phaseTitle(phases[i].phase), phaseColour(phases[i].phase)});
        }
    if (const auto& b = judge.firstBreak()) {
        PlotMark m;
        if (drill) {
            m.x = 1;
            // Questions count from 1, which is also the fallback when the streak reports no wrong
            // one.
            if (streak) m.x = streak->firstWrongQuestion().value_or(1);
            const auto fixes = where ? where->fixes() : std::vector<WhereAmIJudge::Fix>{};
            for (size_t i = 0; i < fixes.size(); ++i)
                if (!fixes[i].right()) {
                    m.x = double(i + 1);
                    break;
                }
            m.label = "First wrong: question " + std::to_string(int(m.x));
        } else {
            m.x = b->t - t0;
            m.label = "Out of tolerance " + clockText(m.x);
        }
        // On the line where it broke.
        if (!traces.empty() && !traces[0].points.empty()) {
            const auto& pts = traces[0].points;
            // Takes the first trace point at or after the mark, which relies on points sorted by
            // x. A mark beyond the last point uses that last point.
            auto it = std::lower_bound(pts.begin(), pts.end(), m.x,
                                       [](const engine::Point& p, double x) { return p.x < x; });
            m.y = (it == pts.end() ? pts.back() : *it).y;
        }
        d.breakMark = m;
    }
    return d;
}

TrackData trackFor(const ExerciseStart& start, const FlightLog& log, const Judge& judge) {
    TrackData d;
    d.flown = log.positions();
    d.ideal = idealTrack(start);
    for (const auto& s : start.stations) {
        // A localizer is drawn as a runway line from the map's origin to its position and is not
        // listed as a station.
        if (s.kind == StationPlace::Kind::Localizer)
            d.runway = std::make_pair(engine::Point{0, 0}, s.position);
        else
            d.stations.push_back(
                {s.kind == StationPlace::Kind::VOR ? TrackStation::Kind::VOR : TrackStation::Kind::NDB,
                 s.position});
    }
    if (const auto* where = dynamic_cast<const WhereAmIJudge*>(&judge)) {
        for (const auto& f : where->fixes()) d.fixes.push_back({f.truth, f.tap, f.right()});
        d.fixBand = WhereAmIJudge::kRightNM * kFeetPerNM;
        // The position drill returns here with its fixes, so its map carries no break mark even if
        // the judge recorded one.
        return d;
    }
    // The log is asked with the sample time itself, not the time since the start, because it
    // stores times that way.
    if (const auto& b = judge.firstBreak()) d.breakAt = log.positionAt(b->t);
    return d;
}

}  // namespace app::exercises
