#include "scenes/ExerciseFlow.h"

#include <algorithm>

#include "UIComponents/Airplane.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/PanableWorld.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "random.h"
#include "scenes/ExerciseListSets.h"
#include "scenes/ILSScene.h"
#include "scenes/SceneKit.h"
#include "scenes/TrainerScene.h"

namespace app {

using namespace exercises;

namespace {

// The judged approach when the world has room for it; a shorter one where it has not. With realistic
// receivers the world is long enough for a final from about 3 NM (in feet from the touchdown point),
// and the time allowed grows with it.
constexpr double kFarthestStart = 6000, kStartSpan = 1000, kGateBeforeStart = 500, kGate = 4500;
constexpr double kRealisticFarthestStart = 20000, kRealisticStartSpan = 1500, kRealisticGate = 15000;
constexpr double kRealisticTimeLimit = 180;
// The aircraft's centre stays this far (units) inside the world's west end, so all of it shows.
constexpr double kWestMargin = Airplane::kTopDownSize / 2 + 10;

std::uint32_t g_serial = 0;

struct ProgressHolder {
    std::unique_ptr<ProgressStore> store;
};
ProgressHolder& holder() {
    static ProgressHolder h;
    return h;
}

std::optional<FinishedAttempt>& finished() {
    static std::optional<FinishedAttempt> f;
    return f;
}

}  // namespace

nlohmann::json paramsOf(const AttemptKey& k) {
    return {{"exercise", exerciseKey(k.exercise)},
            {"level", levelKey(k.level)},
            {"seed", k.seed},
            {"serial", k.serial}};
}

std::optional<AttemptKey> attemptKeyFrom(const nlohmann::json& p) {
    if (!p.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        return p.contains(key) && p[key].is_string() ? p[key].get<std::string>() : "";
    };
    auto id = exerciseFromKey(text("exercise"));
    auto level = levelFromKey(text("level"));
    if (!id || !level || !p.contains("seed") || !p["seed"].is_number_unsigned()) return std::nullopt;
    const auto seed = p["seed"].get<std::uint64_t>();
    if (seed > 0xffffffffu) return std::nullopt;
    AttemptKey k{*id, *level, std::uint32_t(seed), 0};
    if (p.contains("serial") && p["serial"].is_number_unsigned())
        k.serial = std::uint32_t(p["serial"].get<std::uint64_t>());
    return k;
}

AttemptKey newAttemptKey(ExerciseId exercise) { return {exercise, chosenLevel(), random::newSeed(), 0}; }

Level chosenLevel() { return levelFromKey(settingString("exerciseLevel", "easy")).value_or(Level::Easy); }

void chooseLevel(Level level) {
    settings()["exerciseLevel"] = levelKey(level);
    saveSettings();
}

bool hintsOn() { return settingBool("exerciseHints", false); }

void setHintsOn(bool on) {
    settings()["exerciseHints"] = on;
    saveSettings();
}

// The exercises judge what the displays show: the receivers chosen in the settings.
nav::ReceiverMode exerciseReceiverMode() { return receiverMode(); }

ProgressStore& progress() {
    auto& h = holder();
    if (!h.store) {
        h.store = std::make_unique<ProgressStore>();
        engine::store::removeStaleTemporaries(ProgressStore::kFileName);
        h.store->load();
    }
    return *h.store;
}

void forgetProgress() {
    holder().store.reset();
    finished().reset();
}

ILSLayout ilsLayoutForScreen() {
    // As ILSScene lays out its world: the panel at one side, the world 2.5 map windows wide, the
    // glide path from the antenna or, with realistic receivers, from the touchdown point.
    const VisibleScreen s = visibleScreen();
    const double w = s.width - TrainerScene::panelWidth;
    const double W = ILSScene::worldWidthInWindows * w, H = s.height;
    const bool realistic = exerciseReceiverMode() == nav::ReceiverMode::Realistic;
    const WorldScale k = ILSScene::scaleFor(exerciseReceiverMode());
    const engine::Point gs = PanableWorld::GSAntennaAt(W, H), loc = PanableWorld::localizerAntennaAt(W, H);
    const double originX = realistic ? PanableWorld::touchdownXAt(W, H, k.feetPerUnit) : gs.x;
    ILSLayout l;
    l.course = ILSScene::localizerCourse;
    l.GSAntennaHeight = realistic ? 0 : (PanableWorld::groundLevelAt(W, H) - gs.y) * k.feetPerUnitUp;
    l.localizerBeyondGS = (loc.x - originX) * k.feetPerUnit;
    // Every start inside the world's west end, the gate inside the nearest start.
    const double room = (originX - kWestMargin) * k.feetPerUnit;
    l.farthestStart = std::min(realistic ? kRealisticFarthestStart : kFarthestStart, room);
    l.nearestStart = l.farthestStart - (realistic ? kRealisticStartSpan : kStartSpan);
    l.gateDistance = std::min(realistic ? kRealisticGate : kGate, l.nearestStart - kGateBeforeStart);
    if (realistic) l.timeLimit = kRealisticTimeLimit;
    return l;
}

ExerciseStart startFor(const AttemptKey& k) {
    StartOptions o;
    if (k.exercise == ExerciseId::ILSApproach) o.ils = ilsLayoutForScreen();
    return generateStart(k.exercise, k.level, k.seed, o);
}

void setFinishedAttempt(FinishedAttempt attempt) { finished() = std::move(attempt); }

void handOverFinishedAttempt(FinishedAttempt attempt, bool leaving) {
    const bool saved = attempt.saved;
    setFinishedAttempt(std::move(attempt));
    if (leaving && !saved)
        DisplayNotice("The stopped attempt could not be kept in " +
                      std::string(exercises::ProgressStore::kFileName));
}

const FinishedAttempt* finishedAttempt() { return finished() ? &*finished() : nullptr; }

const char* flightScreenFor(ExerciseId exercise) {
    if (exercise == ExerciseId::WhereAmI) return kExerciseWhereScene;
    return exercise == ExerciseId::ILSApproach ? kExerciseILSScene : kExerciseNavScene;
}

void openAttempt(const AttemptKey& key) {
    const auto record = progress().record(exerciseKey(key.exercise));
    if (!record || record->attempts == 0)
        openBrief(key);
    else
        openFlight(key);
}

void openBrief(const AttemptKey& key) {
    showSet(setOf(key.exercise));
    goToScreen(kExerciseBriefScene, engine::SceneEffect::SlideFromRight, paramsOf(key));
}

void openFlight(AttemptKey key) {
    key.serial = ++g_serial;
    showSet(setOf(key.exercise));
    goToScreen(flightScreenFor(key.exercise), engine::SceneEffect::SlideFromRight, paramsOf(key));
}

void openExerciseList() { goToScreen(kExerciseListScene, engine::SceneEffect::PanelRight); }

}  // namespace app
