// The progress: for every exercise its best score, its last attempt and a small plot of its scores,
// attempt after attempt (one line a level), from the attempts kept in progress.json.
#include <algorithm>
#include <cmath>

#include "UIComponents/DeviationPlot.h"
#include "UIComponents/ExercisePage.h"
#include "engine/Runtime.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace app {

using namespace exercises;

namespace {

constexpr double kGap = 10, kPad = 12;
const engine::Color kEasyColour = engine::Color::rgb(0.1, 0.36, 0.8);
const engine::Color kHardColour = engine::Color::rgb(0.88, 0.42, 0.08);

// The first ten characters of an ISO date are its year, month and day. A shorter text comes back
// whole, and an empty one stays empty.
std::string day(const std::string& isoDate) { return isoDate.substr(0, 10); }

// The scores of one exercise: x is the attempt's number among that exercise's attempts kept.
PlotData scorePlot(const std::vector<const Attempt*>& attempts) {
    PlotData d;
    d.title = "Score";
    d.xAxis = PlotData::XAxis::Count;
    d.xTitle = "attempt";
    PlotSeries easy{"Easy", kEasyColour, {}, true}, hard{"Hard", kHardColour, {}, true};
    // Both levels share one count: with attempts Easy, Hard, Easy, the easy line has points at 1
    // and 3 and the hard one at 2. A level key other than Hard's is drawn as easy.
    for (size_t i = 0; i < attempts.size(); ++i)
        (attempts[i]->level == levelKey(Level::Hard) ? hard : easy)
            .points.push_back({double(i + 1), double(attempts[i]->score)});
    // A level without attempts adds no series. The series are moved out, so easy and hard must not
    // be read after this.
    for (auto* s : {&easy, &hard})
        if (!s->points.empty()) d.series.push_back(std::move(*s));
    // Half a unit of room on either side keeps the end points off the border: four attempts give
    // 0.5 to 4.5. The lower bound of one attempt keeps the axis from having no width when the list
    // is empty.
    d.xMin = 0.5;
    d.xMax = std::max(1.0, double(attempts.size())) + 0.5;
    d.yMin = -5;
    d.yMax = 105;
    return d;
}

class ProgressScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        view.name = "Progress";
        const PageArea a = newExercisePage(view, "Progress", [] { openExerciseList(); });
        const auto& all = allExercises();
        // Rows are rounded up so that an odd last exercise still gets a cell: seven exercises need
        // (7 + 1) / 2 = 4 rows. Cells fill row by row; index 5 lands in column 1 of row 2, both
        // counted from 0.
        const int cols = 2, rows = int((all.size() + 1) / 2);
        const double w = (a.width() - kGap * (cols - 1)) / cols, h = (a.height() - kGap * (rows - 1)) / rows;
        for (size_t i = 0; i < all.size(); ++i)
            makeCell(view, all[i], a.left + double(i % cols) * (w + kGap),
                     a.top + double(i / cols) * (h + kGap), w, h);
    }

    void show(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Did) keys_.start([] { openExerciseList(); });
    }
    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    // The cell is laid out from the top down: the title's measured height places the summary, and
    // the summary's places the plot, which gets the height that remains. Text that wraps therefore
    // shrinks the plot, so this order must stay.
    static void makeCell(engine::Group& view, ExerciseId id, double x, double y, double w, double h) {
        const std::string key = exerciseKey(id);
        auto cell = engine::newGroup(&view);
        cell->name = "progress_" + key;
        newCard(*cell, x, y, w, h);
        auto title =
            newPageText(*cell, exerciseTitle(id), x + kPad, y + 9, 15, page::kInk, true, w - 2 * kPad);
        title->name = "progressTitle";
        const auto attempts = progress().attemptsOf(key);
        const auto record = progress().record(key);
        const Attempt* last = progress().last(key);
        std::string line = "No attempts yet";
        // The summary rests on the record and the plot on the list of attempts, and each is tested
        // by itself. A full line reads like "Best 85 · Last 70 FAIL", then the day and "3
        // attempts"; an attempt that is neither passed nor complete reads "stopped".
        if (record && record->attempts > 0) {
            line = "Best " + std::to_string(record->bestScore);
            if (id == ExerciseId::ReadingStreak && record->bestStreak)
                line += " (streak " + std::to_string(record->bestStreak) + ")";
            if (last)
                line += "  \xC2\xB7  Last " + std::to_string(last->score) +
                        (last->passed     ? " PASS"
                         : last->complete ? " FAIL"
                                          : " stopped") +
                        ", " + day(last->date);
            line += "  \xC2\xB7  " + std::to_string(record->attempts) +
                    (record->attempts == 1 ? " attempt" : " attempts");
        }
        auto summary = newPageText(*cell, line, x + kPad, y + 9 + title->height() + 3, 12, page::kMuted,
                                   false, w - 2 * kPad);
        summary->name = "progressSummary";
        const double plotTop = summary->y + summary->height() + 2;
        if (attempts.empty()) return;
        // The plot starts 6 left of the text and is 6 wider, so its right edge still ends at the
        // text's right margin, 12 inside the card.
        auto plot = DeviationPlot::create(w - 2 * kPad + 6, y + h - plotTop - 4);
        plot->name = "progressPlot_" + key;
        plot->x = x + kPad - 6;
        plot->y = plotTop;
        plot->setData(scorePlot(attempts));
        cell->insert(plot);
    }

    PageKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newProgressScene() { return std::make_shared<ProgressScene>(); }

}  // namespace app
