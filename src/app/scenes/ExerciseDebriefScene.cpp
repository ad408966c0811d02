// The debrief of the attempt just ended: which start it was, PASS or FAIL with the judge's verdict and
// where a tolerance was first broken, the map of the flown track over the ideal one, the plot of the
// judged deviation with its band and phases, the score out of 100 with its parts, the figures; "Try
// again" flies the same start, "New" a new one of the same exercise.
#include <algorithm>
#include <cmath>

#include "UIComponents/DeviationPlot.h"
#include "UIComponents/ExercisePage.h"
#include "UIComponents/TrackMap.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/StartCodeEntry.h"

namespace app {

using namespace exercises;

namespace {

// The height kept free at the foot of the page for score, figures and buttons, and the space
// between the map and the plot.
constexpr double kScoreArea = 96, kChartGap = 12;

// Values in "s" become clock text; others are rounded to one decimal. The unit is joined on
// directly, so a space before it has to be part of the unit's own text.
std::string figureText(const Figure& f) {
    return f.label + " " +
           (f.unit == "s" ? clockText(f.value) : formatNumber(roundAndTrunc(f.value, 1)) + f.unit);
}

// Ignores the scene's parameters and shows whatever attempt ExerciseFlow holds as the finished
// one. create lays the page out from top to bottom in one pass, with y carried on by the measured
// height of each text, because long texts wrap.
class ExerciseDebriefScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        view.name = "ExerciseDebrief";
        const PageArea a = newExercisePage(view, "Debrief", [] { openExerciseList(); });
        newBandButton(view, a, a.right, "progressBtn", "Progress", 120,
                      [] { goToScreen(kProgressScene, engine::SceneEffect::SlideFromRight); });
        const FinishedAttempt* f = finishedAttempt();
        // Sits left of the Progress button, past its width of 120 and a gap of 10, and is left out
        // when there is no start to copy.
        if (f && f->judge) addCopyStartButton(view, f->key, a.right - 120 - 10);
        if (!f || !f->judge) {
            // The early return also leaves the view without a state provider of its own.
            auto t = newPageText(view, "No attempt to show yet: fly an exercise first.", a.left, a.top + 10,
                                 17, page::kMuted);
            t->name = "noAttempt";
            return;
        }
        const Result& r = f->result;
        double y = a.top;
        auto which = newPageText(view,
                                 std::string(exerciseTitle(f->key.exercise)) + " \xC2\xB7 " +
                                     levelTitle(f->key.level) + " \xC2\xB7 start " +
                                     std::to_string(f->key.seed) + " \xC2\xB7 code " + startCodeOf(f->key),
                                 a.left, y, 15, page::kInk, true, a.width());
        which->name = "debriefStart";
        y += which->height() + 4;

        std::string verdict = r.verdict;
        if (!r.complete) {
            // The judge's own words when it had any to say; otherwise only when it was stopped.
            const bool own = !verdict.empty() && verdict != "Stopped before the end";
            // An own verdict follows a colon and keeps its own punctuation; without one the
            // sentence ends in a full stop.
            verdict =
                "Stopped at " + clockText(r.duration) + ", before the end" + (own ? ": " + verdict : ".");
        }
        auto pass = newPageText(view, r.passed ? "PASS" : "FAIL", a.left, y, 22,
                                r.passed ? page::kPass : page::kFail, true);
        pass->name = "passFail";
        auto why = newPageText(view, verdict, a.left + pass->width() + 12, y + 5, 14, page::kInk, false,
                               a.width() - pass->width() - 12);
        why->name = "verdict";
        // The verdict starts 5 lower than PASS or FAIL, so its height counts 5 more: heights of 26
        // and 34 move y on by max(26, 39) + 2 = 41.
        y += std::max(pass->height(), why->height() + 5) + 2;
        std::string note;
        // The break's time is counted from the start of the first phase: a phase starting at 12
        // and a break at 47 give 35 seconds. Without phases the break's own time is used.
        if (r.firstBreak)
            note = "Tolerance first broken at " +
                   clockText(r.firstBreak->t - (r.phases.empty() ? 0 : r.phases.front().t)) + ": " +
                   r.firstBreak->what + ".";
        // A failed save is added to the tolerance note, two spaces after it, and turns the whole
        // note to the fail colour.
        if (!f->saved)
            note += std::string(note.empty() ? "" : "  ") + "This attempt could not be kept in " +
                    ProgressStore::kFileName + ": the file could not be written.";
        if (!note.empty()) {
            auto n = newPageText(view, note, a.left, y, 13, f->saved ? page::kMuted : page::kFail, false,
                                 a.width());
            n->name = "debriefNote";
            y += n->height() + 4;
        }

        // The map beside the plot for a flight and for the taps of "Where am I?"; the reading drill has
        // only its plot.
        const double chartsTop = y + 6, chartsBottom = a.bottom - kScoreArea;
        const bool flight = !f->log.empty() || f->key.exercise == ExerciseId::WhereAmI;
        // Two fifths of the page, but at most 1.25 times the charts' height: a width of 900 and a
        // height of 240 give min(360, 300) = 300. Without a map it is 0.
        const double mapW =
            flight ? std::round(std::min(a.width() * 0.4, (chartsBottom - chartsTop) * 1.25)) : 0;
        if (flight) {
            newCard(view, a.left, chartsTop, mapW, chartsBottom - chartsTop);
            auto map = TrackMap::create(mapW - 2, chartsBottom - chartsTop - 2);
            map->x = a.left + 1;
            map->y = chartsTop + 1;
            map->setData(trackFor(f->start, f->log, *f->judge));
            view.insert(map);
        }
        // Without a map the plot's card starts at the left edge and takes the full width.
        const double plotX = a.left + (flight ? mapW + kChartGap : 0);
        newCard(view, plotX, chartsTop, a.right - plotX, chartsBottom - chartsTop);
        auto plot = DeviationPlot::create(a.right - plotX - 8, chartsBottom - chartsTop - 6);
        plot->x = plotX + 2;
        plot->y = chartsTop + 4;
        plot->setData(plotFor(*f->judge));
        view.insert(plot);

        // The score and its parts, the figures, and what next.
        const double sy = chartsBottom + 8;
        auto score =
            newPageText(view, "Score " + std::to_string(r.score) + "/100", a.left, sy, 22, page::kInk, true);
        score->name = "score";
        // widest follows the broadest line of the score's column, parts included, and decides
        // where the figures start.
        double py = sy + score->height() + 2, widest = score->width();
        int n = 0;
        for (const auto& p : r.parts) {
            auto t =
                newPageText(view, p.name + "  " + std::to_string(p.points) + "/" + std::to_string(p.outOf),
                            a.left, py, 13, page::kInk);
            t->name = "scorePart" + std::to_string(++n);
            widest = std::max(widest, t->width());
            py += 16;
        }
        // The figures just clear of the score's column, as wide as the buttons leave them.
        const double buttonsW = 2 * 130 + 10;
        // With the page from 20 to 920 and a column 110 wide, figX is 20 + 110 + 28 = 158 and figW
        // is 920 - 270 - 16 - 158 = 476.
        const double figX = a.left + widest + 28, figW = a.right - buttonsW - 16 - figX;
        std::string figures;
        for (const auto& fig : r.figures) {
            if (fig.key == "firstBreak") continue;  // said above
            figures += (figures.empty() ? "" : "\n") + figureText(fig);
        }
        // In a space of 80 or less the figures are dropped rather than squeezed into a narrow
        // column or run under the buttons.
        if (figW > 80 && !figures.empty()) {
            auto t = newPageText(view, figures, figX, sy + 4, 13, page::kMuted, false, figW);
            t->name = "figures";
        }
        const double by = a.bottom - 28;
        const AttemptKey key = f->key;
        // Buttons are placed by their centre, hence the 65, half of 130. The new key is made on
        // the press, with a fresh seed and the level chosen in the settings at that moment, which
        // may differ from this attempt's.
        newPageButton(view, a.right - 65, by, "newAttemptBtn", "New", 130, true,
                      [key] { openFlight(newAttemptKey(key.exercise)); });
        // Uses the same exercise, level and seed again, so the start is repeated; openFlight gives
        // the flight a new serial.
        newPageButton(view, a.right - 130 - 10 - 65, by, "tryAgainBtn", "Try again", 130, false,
                      [key] { openFlight(key); });

        // Captures copies, because the stored attempt can be replaced or cleared while this view
        // still exists. The verdict published is the judge's own text, without the "Stopped at"
        // wording shown on the page.
        view.stateProvider = [result = r, key, saved = f->saved]() {
            nlohmann::json parts = nlohmann::json::array();
            for (const auto& p : result.parts) parts.push_back({p.name, p.points, p.outOf});
            return nlohmann::json{{"exercise", exerciseKey(key.exercise)},
                                  {"level", levelKey(key.level)},
                                  {"seed", key.seed},
                                  {"score", result.score},
                                  {"passed", result.passed},
                                  {"complete", result.complete},
                                  {"verdict", result.verdict},
                                  {"parts", parts},
                                  {"saved", saved}};
        };
    }

    // The keys work only while the page is fully shown: started once it has arrived, stopped
    // before it begins to leave.
    void show(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Did) keys_.start([] { openExerciseList(); });
    }
    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    // The only state kept between entries; everything drawn is read afresh from the finished
    // attempt by create.
    PageKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseDebriefScene() { return std::make_shared<ExerciseDebriefScene>(); }

}  // namespace app
