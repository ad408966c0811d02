#pragma once
// Judge of the instrument-reading streak: the find-the-correct-aircraft test as a scored drill.
//
// Reads the questions and the taps on candidates: a question is shown, the user taps candidates until
// the right one (the real aircraft); it counts as right when the first tap was right, and its time is
// from the moment it was shown to the right tap. The drill ends after its questions.
//
// Rule: PASS when at least 8 in 10 questions were right at the first tap. Score: "Right first time"
// (a share of its points per question right), "Longest streak" (the longest run of questions right
// first time, as a share of all) and "Time per answer" (the mean time to the right answer: all points
// up to 5 seconds, none from 20).
#include <optional>
#include <vector>

#include "exercises/Judge.h"

namespace app::exercises {

class ReadingStreakJudge : public Judge {
   public:
    static constexpr int kQuestions = 10;
    static constexpr double kPassShare = 0.8;
    static constexpr int kRightPoints = 60, kStreakPoints = 20, kTimePoints = 20;
    static constexpr double kFullTime = 5, kZeroTime = 20;

    explicit ReadingStreakJudge(int questions = kQuestions) : questions_(questions > 0 ? questions : 1) {}

    // A new question is on screen at time t (ignored while one is open or once the drill is done).
    void questionShown(double t);
    // A tap on a candidate at time t: the real aircraft (right) or a phantom.
    void answered(double t, bool right);

    int asked() const { return int(answers_.size()); }
    int rightFirstTime() const;
    int longestStreak() const;
    int currentStreak() const;
    bool questionOpen() const { return open_; }
    // The first question (1-based) that had a wrong tap.
    std::optional<int> firstWrongQuestion() const;

    Result result() const override;
    std::vector<Trace> traces() const override;

   private:
    struct Answer {
        double shownAt = 0, answeredAt = 0;
        int wrongTaps = 0;
        bool done = false;
    };
    int questions_;
    bool open_ = false;
    std::vector<Answer> answers_;
};

}  // namespace app::exercises
