// The exercise list: every exercise with its title, its goal in one line and the user's best score;
// the level (easy: wind off, hard: wind on) and the hints switch, kept in the settings; "Progress".
// A tap on an exercise opens its brief before its first attempt and the flight after that; its "?"
// always opens the brief.
#include <algorithm>
#include <string>

#include "UIComponents/ExercisePage.h"
#include "engine/Runtime.h"
#include "exercises/Brief.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace app {

using namespace exercises;

namespace {

// kIconBox is the width a row keeps for its drawing; the text column starts after it, and the
// 56-unit runway image just fills it.
constexpr double kRowGap = 8, kIconBox = 56, kChoiceRowGap = 10;

// A small drawing of what the exercise flies, centred at (x, y).
void drawIcon(engine::Group& g, ExerciseId id, double x, double y) {
    // Each image is centred on the icon's point; the object is returned so that a case can still
    // shift it.
    auto image = [&](const char* path, double w, double h, double rotation = 0) {
        auto i = engine::newImage(&g, path, w, h);
        i->x = x;
        i->y = y;
        i->rotation = rotation;
        return i;
    };
    switch (id) {
        case ExerciseId::VORRadial:
            image("images/compassRose.png", 50, 50);
            image("images/VORSymbol.png", 14, 14);
            break;
        case ExerciseId::NDBInbound:
            image("images/NDBSymbol.png", 44, 44);
            break;
        case ExerciseId::ILSApproach:
            image("images/runwayLocalizer.png", 56, 11.2);
            // Moved 16 left of the centre, the airplane spans x - 31 to x - 1 and leaves the right
            // half of the runway uncovered.
            image("images/airplane.png", 30, 30, 90)->x = x - 16;
            break;
        case ExerciseId::ReadingStreak:
            image("images/airplane.png", 40, 40, 45);
            break;
    }
}

// A record without attempts reads the same as no record. Only the reading drill adds its streak,
// and only above zero: "Best 85, streak 7".
std::string bestText(const std::optional<Record>& r, ExerciseId id) {
    if (!r || r->attempts == 0) return "Not tried yet";
    std::string t = "Best " + std::to_string(r->bestScore);
    if (id == ExerciseId::ReadingStreak && r->bestStreak > 0)
        t += ", streak " + std::to_string(r->bestStreak);
    return t;
}

// create builds the whole page once, reading the scores as it makes each row. The choices go
// straight to the settings through chooseLevel and setHintsOn, so the scene itself holds nothing
// but its key handler.
class ExerciseListScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        view.name = "ExerciseList";
        const PageArea a = newExercisePage(
            view, "Exercises", [] { goToScreen(kMainMenuScene, engine::SceneEffect::PanelRight); });
        newBandButton(view, a, a.right, "progressBtn", "Progress", 120,
                      [] { goToScreen(kProgressScene, engine::SceneEffect::SlideFromRight); });

        // The level and the hints, on one row.
        double x = a.left;
        const double y = a.top;
        // Moves the shared x past the label it has just placed, so the order of the calls below is
        // the order on the row from left to right.
        auto choiceLabel = [&](const std::string& text) {
            auto t = newPageText(view, text, x, y + ChoiceRow::kHeight / 2 - 9, 16, page::kInk, true);
            x += t->width() + 10;
        };
        choiceLabel("Level");
        // The index is the contract here: the choices' order, the initial selection and the
        // callback must agree that 0 is easy and 1 is hard.
        auto level = ChoiceRow::create({{"levelEasy", "Easy"}, {"levelHard", "Hard"}},
                                       chosenLevel() == Level::Hard ? 1 : 0,
                                       [](size_t i) { chooseLevel(i == 1 ? Level::Hard : Level::Easy); });
        level->name = "levelChoice";
        level->x = x;
        level->y = y;
        view.insert(level);
        x += level->rowWidth() + 28;
        choiceLabel("Hints");
        auto hints = ChoiceRow::create({{"hintsOff", "Off"}, {"hintsOn", "On"}}, hintsOn() ? 1 : 0,
                                       [](size_t i) { setHintsOn(i == 1); });
        hints->name = "hintsChoice";
        hints->x = x;
        hints->y = y;
        view.insert(hints);
        x += hints->rowWidth() + 20;
        // The note takes what is left of the row and is dropped when that is 150 or less, rather
        // than squeezed into a narrow column.
        if (a.right - x > 150) {
            auto note = newPageText(view, "Easy: wind off. Hard: wind on, and its correction is judged.", x,
                                    y + 4, 12, page::kMuted, false, a.right - x);
            note->name = "levelNote";
        }

        const auto& all = allExercises();
        const double top = y + ChoiceRow::kHeight + kChoiceRowGap;
        // The rows share the remaining height equally after the gaps between them. With 600 units
        // and 8 exercises, each is (600 - 7 * 8) / 8 = 68 high; the last starts at 7 * 76 = 532
        // and ends exactly at the bottom.
        const double rowH = (a.bottom - top - kRowGap * double(all.size() - 1)) / double(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            makeRow(view, a, all[i], top + double(i) * (rowH + kRowGap), rowH);
    }

    void show(engine::ScenePhase phase) override {
        // The keys work only from the moment the screen is fully in until it begins to leave, so a
        // key pressed during a transition does not start another one from here.
        if (phase == engine::ScenePhase::Did)
            keys_.start([] { goToScreen(kMainMenuScene, engine::SceneEffect::PanelRight); });
    }
    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    // Static, with the tap handlers holding only the id by value, so a row depends on nothing in
    // the scene object.
    static void makeRow(engine::Group& view, const PageArea& a, ExerciseId id, double y, double h) {
        auto row = engine::newGroup(&view);
        row->name = std::string("exercise_") + exerciseKey(id);
        auto card = newCard(*row, a.left, y, a.width(), h);
        card->name = "exerciseCard";
        drawIcon(*row, id, a.left + 12 + kIconBox / 2, y + h / 2);
        const double textX = a.left + 24 + kIconBox, rightW = 190;
        // The right 190 units are kept for the score and the "?". On a card 600 wide the text gets
        // 600 - 80 - 190 = 330.
        const double textW = a.width() - (textX - a.left) - rightW;
        auto title = newPageText(*row, exerciseTitle(id), textX, y + h / 2 - 20, 17, page::kInk, true, textW);
        title->name = "exerciseTitle";
        auto goal = newPageText(*row, listGoal(id), textX, y + h / 2 + 3, 13, page::kMuted, false, textW);
        goal->name = "exerciseGoal";
        // A goal that wraps needs more height below the middle, so title and goal both move up to
        // stay balanced in the row.
        if (goal->lines().size() > 1) {
            title->y -= 7;
            goal->y -= 7;
        }
        const auto record = progress().record(exerciseKey(id));
        // Also guards the reads through record further down, which may be empty.
        const bool tried = record && record->attempts > 0;
        // A tried exercise lifts its score above the middle to make room for the attempt count; an
        // untried one has a single line, centred.
        auto best = newPageText(*row, bestText(record, id), a.right - 70, y + h / 2 - (tried ? 18 : 9),
                                tried ? 18 : 14, tried ? page::kPass : page::kMuted, tried);
        // Anchored at its right edge, so that texts of different widths line up beside the "?"
        // button.
        best->anchorX = 1;
        best->name = "bestScore";
        if (tried) {
            auto n = newPageText(
                *row, std::to_string(record->attempts) + (record->attempts == 1 ? " attempt" : " attempts"),
                a.right - 70, y + h / 2 + 6, 12, page::kMuted);
            n->anchorX = 1;
            n->name = "attemptCount";
        }
        // The brief at any time; the rest of the row starts an attempt.
        newPageButton(
            *row, a.right - 34, y + h / 2, std::string("brief_") + exerciseKey(id), "?", 48, true,
            [id] { openBrief(newAttemptKey(id)); }, 44);
        // The key is made at the tap, not with the row, so it takes the level chosen by then and a
        // fresh seed each time.
        row->addTapListener([id](const engine::TapEvent&) {
            openAttempt(newAttemptKey(id));
            return true;
        });
    }

    PageKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseListScene() { return std::make_shared<ExerciseListScene>(); }

}  // namespace app
