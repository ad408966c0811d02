// Driver fixture "plot": the debrief's plot and map of one judged attempt, laid out as a debrief
// shows them, so that scripts and screenshots can look at them before the exercise screens exist.
//
// The attempt is flown by a simulated student who reads the instruments only every few seconds and
// turns hard, so that it intercepts, overshoots and comes back: the plot then has phases, a band
// crossed and a first break to mark. `set exercise "ndbInbound"`, `set level "easy"` and
// `set seed 12` choose another start (the reading drill is answered by a student who misses two).
#include <algorithm>
#include <cmath>
#include <memory>

#include "Fixtures.h"
#include "UIComponents/DeviationPlot.h"
#include "UIComponents/TrackMap.h"
#include "engine/Runtime.h"
#include "exercises/Brief.h"
#include "exercises/Debrief.h"
#include "exercises/ReadingStreakJudge.h"
#include "globals.h"
#include "scenes/SceneKit.h"

namespace {

using namespace app;
using namespace app::exercises;

// The student's flight: airspeed along the heading plus the wind, standard-rate turns, the descent
// by vertical speed; a new decision every few seconds.
void flyStudent(const ExerciseStart& s, FlightJudge& judge, FlightLog& log) {
    // Map coordinates: x grows to the east and y to the south, so flying north lowers p.y. An
    // attempt without an altitude starts at 0 and stays there, because vs changes only in the last
    // branch below.
    engine::Point p = s.aircraft.position;
    double heading = s.aircraft.heading, altitude = s.aircraft.altitude.value_or(0);
    double wanted = heading, vs = 0;
    // 0 until the first decision, then 1 or -1 for good: the side on which the student started.
    int interceptSide = 0;
    bool crossed = false;
    const double dt = 1.0 / 30;
    std::optional<FlightSample> last;
    // At most 27000 steps of 1/30 s, that is 900 s of flight, so the loop ends even if the judge
    // is never done.
    for (int step = 0; step < 30 * 900 && !judge.done(); ++step) {
        const double t = step * dt;
        AircraftFix fix{p, std::nullopt, heading, s.aircraft.airspeed, std::nullopt, std::nullopt};
        RadioSetup radio{s.stations[0].position, s.course, std::nullopt};
        // The side view uses the same downward y axis, so heights are negated: an altitude of 1500
        // becomes y = -1500. The glide slope antenna sits at x = 0 in that view.
        if (s.ils) {
            fix.profile = engine::Point{p.x, -altitude};
            fix.altitude = altitude;
            radio.GSAntenna = engine::Point{0, -s.ils->GSAntennaHeight};
        }
        // The previous sample is passed by pointer, null on the first step, so last may be
        // overwritten only after this call.
        FlightSample sample = makeSample(t, fix, radio, SampleFrame{{0, 0}, 1}, last ? &*last : nullptr);
        // Judge and log receive the same sample, which keeps the plot and the map on the same
        // flight.
        judge.observe(sample);
        log.add(sample);
        last = sample;
        // A decision falls on every 120th step, every 4 s, beginning with step 0. Between
        // decisions wanted and vs hold while the heading goes on turning towards wanted.
        if (step % (30 * 4) == 0) {
            const auto& n = sample.nav;
            // Cuts in at right angles and turns onto the course only once the needle has passed the
            // centre (the classic overshoot), then corrects half-heartedly.
            auto track = [&](double dev) {
                // With course 90 and a first dev of 8, the student flies 180 until a decision
                // finds dev at 0 or below. From then on crossed stays true and the correction is 3
                // * dev, capped at 20: dev -4 gives -12, dev -10 gives -20. A first dev of exactly
                // 0 counts as crossed at once.
                if (interceptSide == 0) interceptSide = dev > 0 ? 1 : -1;
                if (interceptSide * dev > 0 && !crossed) return s.course + interceptSide * 90;
                crossed = true;
                return s.course + 0.5 * s.windCorrection + std::clamp(3 * dev, -20.0, 20.0);
            };
            // Both exercises feed track a signed deviation: here a CDI fraction of 0.5 becomes 5,
            // while the NDB case uses the angle between the bearing to the station and the course.
            if (s.exercise == ExerciseId::VORRadial)
                wanted = track(10 * n.cdiFraction);
            else if (s.exercise == ExerciseId::NDBInbound)
                wanted = track(angleDiff(fix360(n.brgTo), s.course));
            else {
                // The correction reaches its cap of 30 degrees at a CDI fraction of 0.2; a
                // fraction of 0.1 gives 15.
                wanted = s.course + std::clamp(150 * n.cdiFraction, -30.0, 30.0);
                // Feet per minute: the rate that holds a 3 degree path at this airspeed, less 6000
                // times the glide slope fraction. At 200 ft/s the path needs about -629, and a
                // fraction of 0.05 makes it about -929.
                vs = -s.aircraft.airspeed * kKnotsToFeetPerSecond * 60 * std::tan(engine::toRadians(3)) -
                     6000 * n.glideSlopeFraction;
            }
        }
        // Turns by at most 0.1 degree a step, 3 degrees a second, so a right-angle turn takes 30 s
        // and spans several decisions. The result is normalised because wanted may lie outside the
        // circle.
        heading = fix360(heading + std::clamp(angleDiff(wanted, heading), -3 * dt, 3 * dt));
        const double v = s.aircraft.airspeed * kKnotsToFeetPerSecond,
                     wv = s.wind.speed * kKnotsToFeetPerSecond;
        // Wind direction is where the wind comes from, so 180 is added to get where it pushes:
        // wind 270 moves the aircraft east, towards larger x.
        const double h = engine::toRadians(heading), to = engine::toRadians(s.wind.direction + 180);
        p.x += (v * std::sin(h) + wv * std::sin(to)) * dt;
        p.y += (-v * std::cos(h) - wv * std::cos(to)) * dt;
        // vs is per minute and dt in seconds, hence the division by 60.
        altitude += vs / 60 * dt;
    }
}

// The three public fields are the whole input: build derives the attempt, its judgement and the
// view from them, at create and again after each accepted driver field.
class PlotFixture : public engine::Scene, public std::enable_shared_from_this<PlotFixture> {
   public:
    ExerciseId exercise = ExerciseId::VORRadial;
    Level level = Level::Hard;
    std::uint32_t seed = 7;

    void create(engine::Group& view, const nlohmann::json&) override { build(view); }

    // An unknown field, a value of the wrong type or an unknown key gives false and changes
    // nothing; a negative seed is refused too. An accepted value redraws at once if there is a
    // view, otherwise it waits for create.
    bool setDriverField(const std::string& field, const nlohmann::json& value) override {
        if (field == "exercise" && value.is_string()) {
            auto id = exerciseFromKey(value.get<std::string>());
            if (!id) return false;
            exercise = *id;
        } else if (field == "level" && value.is_string()) {
            auto l = levelFromKey(value.get<std::string>());
            if (!l) return false;
            level = *l;
        } else if (field == "seed" && value.is_number_unsigned()) {
            seed = value.get<std::uint32_t>();
        } else {
            return false;
        }
        if (auto v = view()) build(*v);
        return true;
    }

   private:
    void build(engine::Group& view) {
        // A rebuild reuses the same view, so the former charts and texts must go first or they
        // would stay under the new ones.
        view.removeAll();
        view.name = "plotFixture";
        // The background covers the full screen, while text and charts keep their margins within
        // the visible part.
        const VisibleScreen v = visibleScreen(), full = fullScreen();
        const double left = v.left + 16, right = v.right() - 16, top = v.top + 12, bottom = v.bottom() - 12;
        auto bg = engine::newRect(&view, full.left + full.width / 2, full.top + full.height / 2,
                                  full.width + 4, full.height + 4);
        bg->setFillColor(engine::Color::rgb(0.94, 0.95, 0.97));

        start_ = generateStart(exercise, level, seed);
        std::unique_ptr<Judge> judge;
        FlightLog log;
        // A null flight judge means the exercise is not flown. The drill branch then leaves the
        // log empty, which later decides the layout.
        if (auto flight = makeFlightJudge(start_)) {
            flyStudent(start_, *flight, log);
            judge = std::move(flight);
        } else {
            auto drill = std::make_unique<ReadingStreakJudge>(start_.questions);
            // Questions come 12 s apart and are answered correctly after 3 to 7 s. Questions 2 and
            // 6 first get a wrong answer at 3 s and the right one 4 s later than usual: for q = 2
            // that is 3 + 4 + 4 = 11 s, still before the next question.
            for (int q = 0; q < start_.questions; ++q) {
                const double t = q * 12;
                drill->questionShown(t);
                if (q == 2 || q == 6) drill->answered(t + 3, false);
                drill->answered(t + 3 + (q * 7) % 5 + (q == 2 || q == 6 ? 4 : 0), true);
            }
            judge = std::move(drill);
        }
        result_ = judge->result();

        const engine::Color ink = engine::Color::rgb(0.16, 0.17, 0.2);
        auto title = engine::newText(&view, briefFor(start_).title, left, top + 10, "systemBold", 16);
        title->anchorX = 0;
        title->setColor(ink);
        title->name = "fixtureTitle";
        auto verdict =
            engine::newText(&view, std::string(result_.passed ? "PASS" : "FAIL") + ": " + result_.verdict,
                            left, top + 32, "system", 13);
        verdict->anchorX = 0;
        verdict->setColor(result_.passed ? engine::Color::rgb(0.1, 0.5, 0.2)
                                         : engine::Color::rgb(0.75, 0.12, 0.1));
        verdict->name = "verdict";

        // The map on the left (a flight only), the plot on the right, the score below.
        const double chartsTop = top + 50, chartsBottom = bottom - 62;
        // Without a map, -12 cancels the gap of 12 in the plot's size and position, so the plot
        // fills the whole width from left. With a width of 700 and a flight, the map takes 266 and
        // the plot 422, starting 278 from left.
        const double width = right - left, mapWidth = log.empty() ? -12 : std::round(width * 0.38);
        if (!log.empty()) {
            auto map = TrackMap::create(mapWidth, chartsBottom - chartsTop);
            map->x = left;
            map->y = chartsTop;
            map->setData(trackFor(start_, log, *judge));
            view.insert(map);
        }
        auto plot = DeviationPlot::create(width - mapWidth - 12, chartsBottom - chartsTop);
        plot->x = left + mapWidth + 12;
        plot->y = chartsTop;
        plot->setData(plotFor(*judge));
        view.insert(plot);

        double x = left;
        for (const auto& p : result_.parts) {
            auto t = engine::newText(&view,
                                     p.name + " " + std::to_string(p.points) + "/" + std::to_string(p.outOf),
                                     x, chartsBottom + 22, "system", 13);
            // Anchored at its left edge, so that adding the text's width and 24 gives the start of
            // the next part.
            t->anchorX = 0;
            t->setColor(ink);
            x += t->width() + 24;
        }
        auto score = engine::newText(&view, "Score " + std::to_string(result_.score) + "/100", right,
                                     chartsBottom + 22, "systemBold", 16);
        score->anchorX = 1;
        score->setColor(ink);
        score->name = "score";
        std::string figures;
        for (const auto& f : result_.figures) {
            if (!figures.empty()) figures += "   ";
            // Values in seconds are written as clock text; others are rounded and followed by
            // their unit.
            figures +=
                f.label + " " +
                (f.unit == "s" ? clockText(f.value) : formatNumber(roundAndTrunc(f.value, 1)) + f.unit);
        }
        auto fig = engine::newText(&view, figures, left, chartsBottom + 38, "system", 11);
        fig->anchorX = 0;
        // Anchored at the top, so that text taking more than one line grows downwards, away from
        // the score row.
        fig->anchorY = 0;
        fig->setBoxWidth(width);
        fig->setColor(engine::Color::rgb(0.35, 0.37, 0.4));
        fig->name = "figures";

        std::weak_ptr<PlotFixture> weak = shared_from_this();
        // Reads the members when asked, not copies made during build, so result_ has to outlive
        // this method.
        view.stateProvider = [weak]() {
            auto self = weak.lock();
            if (!self) return nlohmann::json::object();
            nlohmann::json phases = nlohmann::json::array();
            for (const auto& p : self->result_.phases)
                phases.push_back({{"t", p.t}, {"phase", phaseTitle(p.phase)}});
            return nlohmann::json{{"exercise", exerciseKey(self->exercise)},
                                  {"level", levelKey(self->level)},
                                  {"seed", self->seed},
                                  {"score", self->result_.score},
                                  {"passed", self->result_.passed},
                                  {"verdict", self->result_.verdict},
                                  {"phases", phases}};
        };
    }

    ExerciseStart start_;
    Result result_;
};

const bool registered = driver::registerFixture("plot", [] { return std::make_shared<PlotFixture>(); });

}  // namespace
