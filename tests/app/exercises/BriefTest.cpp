// The briefs say what the judges do: the start's own numbers in the goal, and one scoring line for
// every part of the score with the points the judge gives it.
#include <gtest/gtest.h>

#include "exercises/Brief.h"
#include "exercises/ReadingStreakJudge.h"
#include "exercises/WhereAmIJudge.h"

namespace {

using namespace app::exercises;

// Seeds are fixed, so whole sentences can be compared. A change to the wording, the rounding or
// the order in which a start is drawn fails here.
TEST(Brief, GoalAndLimitsComeFromTheStart) {
    // Seed 7: course 280, par 1:47, limit 4:47, wind 150 at 22 kt, 8 degrees left.
    Brief b = briefFor(generateStart(ExerciseId::VORRadial, Level::Hard, 7));
    EXPECT_EQ(b.title, "Intercept and track a VOR radial (Hard)");
    EXPECT_EQ(b.goal, "Intercept the 280 radial outbound and track it for 2 minutes.");
    EXPECT_EQ(b.use[0], "NAV1 on the VOR or HSI face, with the OBS set to 280.");
    EXPECT_EQ(b.phases[0],
              "Intercepting: until the needle is within three-quarter scale (7.5º) with the FROM flag.");
    EXPECT_EQ(b.phases[3],
              "Done: 2 minutes after you are established, or if you are not established within 4:47.");
    // Par is 107 s, printed as 1:47. The points run out 120 s later, at 3:47, a minute before the
    // 4:47 limit.
    EXPECT_EQ(b.scoring[0],
              "Time to establish, 30 points: all of them within 1:47 (a standard-rate turn to a 45º "
              "intercept and the "
              "flight in), none 2 minutes later.");
    // The wind correction for this start is about -8.07 degrees. The sign becomes the word left
    // and the size is rounded to 8.
    EXPECT_EQ(b.wind, "Wind from 150º at 22 kt: correct for the drift (about 8º left of the course).");
    // The same seed at the easy level keeps the course but has no wind, so only the level changes
    // this line.
    EXPECT_EQ(briefFor(generateStart(ExerciseId::VORRadial, Level::Easy, 7)).wind, "Wind off.");

    ExerciseStart ndb = generateStart(ExerciseId::NDBInbound, Level::Easy, 3);
    // Overwriting the drawn course makes the expected goal independent of what seed 3 gives, and
    // shows that the brief reads the course from the start it is handed.
    ndb.course = 270;
    EXPECT_EQ(briefFor(ndb).goal, "Track inbound on the 270º bearing to the NDB.");

    Brief ils = briefFor(generateStart(ExerciseId::ILSApproach, Level::Easy, 1));
    EXPECT_EQ(ils.goal,
              "Fly the localizer and the glide slope down to decision height, 200 ft above the runway.");
    EXPECT_EQ(ils.phases[0],
              "Intercepting: until the final approach fix, 4,500 ft before the glide-slope antenna.");
    // 120 kt is 202.5 ft/s; on a 3 degree path that is 637 ft/min down.
    EXPECT_EQ(ils.use[1],
              "The vertical speed indicator sets the descent: about 640 ft/min holds the 3º path at 120 kt.");

    Brief drill = briefFor(generateStart(ExerciseId::ReadingStreak, Level::Easy, 1));
    EXPECT_EQ(drill.tolerances[0], "PASS: at least 8 of 10 right at the first tap.");
    // A reading drill has no flight, so its wind line is empty, unlike the "Wind off." of an easy
    // flown exercise.
    EXPECT_EQ(drill.wind, "");
}

TEST(Brief, EveryPartOfTheScoreIsExplainedWithItsPoints) {
    // Both levels are needed because the split differs: the VOR judge scores 40 + 60 in easy, but
    // 30 + 50 + 20 in hard, where wind correction counts.
    for (ExerciseId ex : allExercises())
        for (Level level : {Level::Easy, Level::Hard}) {
            SCOPED_TRACE(testing::Message() << exerciseKey(ex) << " " << levelKey(level));
            const ExerciseStart s = generateStart(ex, level, 11);
            const Brief b = briefFor(s);
            std::vector<ScorePart> parts;
            // No judge comes back for an exercise that isn't flown. The result is read before any
            // sample or answer, so names and maximum points must already be filled in.
            if (auto judge = makeFlightJudge(s))
                parts = judge->result().parts;
            else if (ex == ExerciseId::WhereAmI)
                parts = WhereAmIJudge(s.questions).result().parts;
            else
                parts = ReadingStreakJudge(s.questions).result().parts;
            // Must stop the test on a mismatch, since the loop below indexes the scoring lines by
            // part.
            ASSERT_EQ(b.scoring.size(), parts.size());
            int total = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                // Searching backwards from position 0 can match only at the start of the line, so
                // 0 means the prefix is there.
                EXPECT_EQ(b.scoring[i].rfind(
                              parts[i].name + ", " + std::to_string(parts[i].outOf) + " points: ", 0),
                          0u)
                    << b.scoring[i];
                total += parts[i].outOf;
            }
            EXPECT_EQ(total, 100);
            // One sentence, and every list filled.
            EXPECT_EQ(b.goal.back(), '.');
            // A full stop followed by a space would begin a second sentence; the closing one has
            // nothing after it.
            EXPECT_EQ(b.goal.find(". "), std::string::npos);
            EXPECT_FALSE(b.use.empty());
            EXPECT_FALSE(b.phases.empty());
            EXPECT_FALSE(b.tolerances.empty());
            EXPECT_FALSE(listGoal(ex).empty());
        }
}

}  // namespace
