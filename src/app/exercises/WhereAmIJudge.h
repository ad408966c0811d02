#pragma once
// Judge of "Where am I?": given only the two instruments, the user taps the aircraft's place on a
// blank map; the map then shows where it was.
//
// Reads, per question, the true place and the tap (feet in the exercise's frame). A question is right
// when the tap is within 1 NM of the truth; its time runs from the moment it was shown to the tap.
// The drill ends after its questions.
//
// Rule: PASS when at least 8 in 10 were right. Score: "Right" (a share of its points per question
// right), "Longest streak" (the longest run of right answers, as a share of all), "Mean distance off"
// (all points up to 0.5 NM, none from 3 NM) and "Time per answer" (all points up to 10 s, none from
// 40 s).
#include <optional>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

// The longest run of true values, and the run at the end.
int longestRun(const std::vector<bool>& right);
int currentRun(const std::vector<bool>& right);

class WhereAmIJudge : public Judge {
   public:
    static constexpr int kQuestions = 10;
    static constexpr double kRightNM = 1;
    static constexpr double kPassShare = 0.8;
    static constexpr int kRightPoints = 50, kStreakPoints = 20, kDistancePoints = 15, kTimePoints = 15;
    static constexpr double kDistanceFull = 0.5, kDistanceZero = 3;
    static constexpr double kTimeFull = 10, kTimeZero = 40;

    explicit WhereAmIJudge(int questions = kQuestions) : questions_(questions > 0 ? questions : 1) {}

    // A new question at time t with the aircraft at `truth` (ignored while one is open or once done).
    void questionShown(double t, engine::Point truth);
    // The tap for the open question: returns its distance from the truth in NM (nothing when no
    // question is open).
    std::optional<double> tapped(double t, engine::Point where);

    int asked() const { return int(answers_.size()); }
    int questions() const { return questions_; }
    int right() const;
    int longestStreak() const { return longestRun(rights()); }
    int currentStreak() const { return currentRun(rights()); }
    bool questionOpen() const { return open_; }
    // The questions answered: where the aircraft was and where the tap fell, feet, and how far apart.
    struct Fix {
        engine::Point truth, tap;
        double offNM = 0;
        bool right() const { return offNM <= kRightNM; }
    };
    std::vector<Fix> fixes() const;

    Result result() const override;
    std::vector<Trace> traces() const override;

   private:
    struct Answer {
        double shownAt = 0, answeredAt = 0;
        engine::Point truth, tap;
        double offNM = 0;
        bool done = false;
    };
    std::vector<bool> rights() const;
    int questions_;
    bool open_ = false;
    std::vector<Answer> answers_;
};

}  // namespace app::exercises
