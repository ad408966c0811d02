#pragma once
// The brief of an exercise laid out in a box: the goal in one sentence across the top, then what to
// use, the wind, how the judge decides each phase, what makes PASS and how the score is made, in up
// to three columns (as the box is wide; a column may break inside a section, never between a heading
// and its first item), in the largest type that lets all of it fit.
//
// Reads: a Brief (exercises/Brief.h) and the box's size. Shows it from the box's top-left corner.
#include <functional>
#include <memory>
#include <string>

#include "engine/DisplayObject.h"
#include "exercises/Brief.h"

namespace app {

class BriefPanel : public engine::Group {
   public:
    static std::shared_ptr<BriefPanel> create(const exercises::Brief& brief, double width, double height);

    // The type size chosen, and whether everything fits at it (at the smallest size it may not).
    double fontSize() const { return font_; }
    bool fits() const { return fits_; }
    int columns() const { return columns_; }
    engine::Bounds localBounds() const override { return {0, 0, width_, height_}; }

    static constexpr double kLargestFont = 15, kSmallestFont = 11, kTwoColumnsFrom = 520,
                            kThreeColumnsFrom = 660;

   protected:
    BriefPanel() = default;

   private:
    void build(const exercises::Brief& brief);
    // Lays out at font size f; gives the height used.
    double layOut(const exercises::Brief& brief, double f, bool draw);

    double width_ = 0, height_ = 0, font_ = kLargestFont;
    bool fits_ = true;
    int columns_ = 1;
};

// The brief over an attempt's screen, in a group named "BriefOverlay" added to `view`: a veil that
// takes every touch, a card 12 units inside `screen` (the part of the screen that can be touched) with
// the brief's title and its panel, and one button ("briefContinueBtn") labelled `buttonLabel` that
// calls `onClose`.
std::shared_ptr<engine::Group> newBriefOverlay(engine::Group& view, const exercises::Brief& brief,
                                               const engine::Bounds& screen, const std::string& buttonLabel,
                                               std::function<void()> onClose);

}  // namespace app
