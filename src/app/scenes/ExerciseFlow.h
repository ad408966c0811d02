#pragma once
// What the exercise screens share: the attempt they pass to each other (exercise, level, seed), the
// level and the hints switch the user chose (kept in the settings), the one progress store of the run,
// the finished attempt the debrief shows, and the ways into an attempt.
//
// The flow: the menu's "Exercises" opens the list; an exercise opens its brief before its first
// attempt (later the flight itself, the brief a "?" away); the flight ends in the debrief, whose
// "Try again" flies the same start and "New" a new one; "Progress" shows every exercise's scores.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "exercises/Debrief.h"
#include "exercises/ExerciseStart.h"
#include "exercises/Judge.h"
#include "exercises/ProgressStore.h"
#include "nav/Receiver.h"

namespace app {

// One attempt's start as the screens name it.
struct AttemptKey {
    exercises::ExerciseId exercise = exercises::ExerciseId::VORRadial;
    exercises::Level level = exercises::Level::Easy;
    std::uint32_t seed = 0;
    // Told apart from the same start flown again ("Try again"): a screen built anew for the same
    // attempt (the window resized) carries it on.
    std::uint32_t serial = 0;
};
// {"exercise": "vorRadial", "level": "easy", "seed": 12, "serial": 3}, and back (nothing when a member
// is missing or unknown).
nlohmann::json paramsOf(const AttemptKey& key);
std::optional<AttemptKey> attemptKeyFrom(const nlohmann::json& params);
// A new start of the exercise at the chosen level: a seed from the app's one random source.
AttemptKey newAttemptKey(exercises::ExerciseId exercise);

// The level and the hints switch, kept in the settings ("exerciseLevel", "exerciseHints") and saved
// at once when changed.
exercises::Level chosenLevel();
void chooseLevel(exercises::Level level);
bool hintsOn();
void setHintsOn(bool on);

// How sensitive the receivers are that the exercises judge (and their displays show).
nav::ReceiverMode exerciseReceiverMode();

// The progress of the run: "progress.json", read at its first use after start-up.
exercises::ProgressStore& progress();
// Start-up: the next use reads the file again (a new documents folder).
void forgetProgress();

// The start as the flight lays it out: the ILS from the world this window gives.
exercises::ExerciseStart startFor(const AttemptKey& key);
// The ILS trainer's approach for the visible screen now (the same arithmetic as the world it builds).
exercises::ILSLayout ilsLayoutForScreen();

// An attempt that has ended, as the debrief shows it.
struct FinishedAttempt {
    AttemptKey key;
    exercises::ExerciseStart start;
    std::shared_ptr<const exercises::Judge> judge;
    exercises::FlightLog log;
    exercises::Result result;
    bool saved = false;  // kept in the progress file
};
void setFinishedAttempt(FinishedAttempt attempt);
// The attempt that just ended handed to the debrief; when the app is `leaving` (closed or sent away)
// and the attempt could not be kept in the progress file, a notice says so.
void handOverFinishedAttempt(FinishedAttempt attempt, bool leaving);
const FinishedAttempt* finishedAttempt();

// The screen that flies an exercise (the reading drill is answered on the VOR/NDB trainer).
const char* flightScreenFor(exercises::ExerciseId exercise);
// Opens the attempt: its brief first when the exercise was never tried, otherwise the flight.
void openAttempt(const AttemptKey& key);
void openBrief(const AttemptKey& key);
void openFlight(AttemptKey key);
// Back to the exercise list.
void openExerciseList();

}  // namespace app
