// The brief of one start of an exercise, before it is flown: the goal, what to use, the judge's rule,
// the tolerances of PASS and how the score is made, for the very start "Start" then flies (its seed
// and level named above it).
#include "UIComponents/BriefPanel.h"
#include "UIComponents/ExercisePage.h"
#include "engine/Runtime.h"
#include "exercises/Brief.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/NavExerciseScreens.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/StartCodeEntry.h"

namespace app {

using namespace exercises;

namespace {

constexpr double kButtonRow = 60, kPad = 16;

class ExerciseBriefScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json& params) override {
        view.name = "ExerciseBrief";
        // Opened without a start (a script, a rebuilt screen): the last one shown, or a new one.
        if (auto k = attemptKeyFrom(params)) key_ = *k;
        if (!key_) key_ = newAttemptKey(ExerciseId::VORRadial);
        const AttemptKey key = *key_;
        const ExerciseStart start = startFor(key);
        const Brief brief = briefFor(start);

        const PageArea a = newExercisePage(view, exerciseTitle(key.exercise), [] { openExerciseList(); });
        auto which = newPageText(
            view, std::string(levelTitle(key.level)) + " level \xC2\xB7 start " + std::to_string(key.seed),
            a.left, a.top, 13, page::kMuted);
        which->name = "briefStart";
        newPageText(view, "Start code " + startCodeOf(key), which->x + which->width() + 16, a.top, 13,
                    page::kMuted)
            ->name = "briefCode";
        addCopyStartButton(view, key, a.right);
        const double cardTop = a.top + 22, cardBottom = a.bottom - kButtonRow;
        newCard(view, a.left, cardTop, a.width(), cardBottom - cardTop);
        auto panel = BriefPanel::create(brief, a.width() - 2 * kPad, cardBottom - cardTop - 2 * kPad + 4);
        panel->x = a.left + kPad;
        panel->y = cardTop + kPad - 2;
        view.insert(panel);
        newPageButton(view, a.right - 90, a.bottom - kButtonRow / 2 + 4, "briefStartBtn",
                      isFlown(key.exercise) ? "Fly it" : "Start", 180, false, [key] { openFlight(key); });
        addLessonButton(view, key.exercise, a.right - 90 - 90 - 16 - 65, a.bottom - kButtonRow / 2 + 4);
    }

    void show(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Did) keys_.start([] { openExerciseList(); });
    }
    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    std::optional<AttemptKey> key_;
    PageKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseBriefScene() { return std::make_shared<ExerciseBriefScene>(); }

}  // namespace app
