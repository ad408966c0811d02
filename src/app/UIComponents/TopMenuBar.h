#pragma once
// The bar that slides down from the top edge of a trainer screen and holds its mode switches. Buttons
// stand from left to right in the order added, 20 units apart; a gap adds room between two of them.
// A new bar is hidden (above the screen, transparent); show and hide move it, animated or at once.
#include <memory>
#include <vector>

#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/DisplayObject.h"
#include "engine/Transition.h"

namespace app {

class TopMenuBar : public engine::Group {
   public:
    static std::shared_ptr<TopMenuBar> create();

    static constexpr double kHeight = 60;
    static constexpr double kSpacing = 20;  // between two buttons, and before the first
    static constexpr double kTightSpacing = 10;
    static constexpr double kMinSpacing = 4;   // the least room between two buttons in one row
    static constexpr double kSlideTime = 300;  // ms, exponential ease-out

    bool isShowing() const { return isShowing_; }
    const std::vector<TopBarMenuButtonPtr>& buttons() const { return buttons_; }
    // Where the next button's left edge goes, less the spacing (bar coordinates).
    double layoutCursor() const { return cursor_; }

    // Each gives false and does nothing when the bar is already where it was asked to go.
    // While the bar slides in its buttons take no taps, and a tap whose touch began before the bar was
    // shown never acts on it: a quick second tap on the drop-down button, which "< Back" covers once
    // the bar is down, does nothing, on a button or beside them (it goes no further either).
    bool show(bool animate);
    bool hide(bool animate);
    bool toggle(bool animate);

    // Whether the bar's buttons act on this tap (see show). The buttons added here ask it.
    bool takesTap(const engine::TapEvent& e) const;

    void addButton(const TopBarMenuButtonPtr& button);
    void addGap(double width);

    // Spans the bar from `left` to `right` only (content units; a trainer's map window) and lays its
    // buttons out again in the order added, starting at the edge `fromRight` names: 20 apart with the
    // gaps as added where that fits; closer (kTightSpacing, each gap as wide as the spacing) where it
    // does not; else in one row with the room left shared out evenly, down to kMinSpacing between two
    // buttons (one row covers least of the map); where even that does not fit, on more rows of whole groups
    // (the buttons between two gaps) at the first spacing; and where a group is too wide for a row, on rows
    // split by button, closer together. Two neighbours in a row never stand so close that their
    // finger-sized touch areas overlap. Every button keeps its size.
    void fitTo(double left, double right, bool fromRight);
    // The bar's height: kHeight for each row of buttons.
    double barHeight() const { return kHeight * rows_; }
    int rows() const { return rows_; }

    engine::Image* barImage() const { return bar_.get(); }

    // From the moment it is shown, the place it slides to takes hits (before the bar is there): a
    // quick second click on the drop-down button, which the bar is about to cover, ends on the bar
    // instead of reaching the map beneath, which would close it again.
    bool hitLocal(engine::Point p) const override;

   protected:
    TopMenuBar() = default;

   private:
    void build();
    void moveTo(double y, double a, bool animate);

    // Where the bar is shown and hidden (its top edge).
    double shownY() const;
    double hiddenY() const;

    engine::ImagePtr bar_;
    std::vector<TopBarMenuButtonPtr> buttons_;
    std::vector<double> gapsBefore_;  // the gap added before each button
    double pendingGap_ = 0;
    int rows_ = 1;
    double cursor_ = 0;
    bool isShowing_ = true;  // until the constructor hides it
    engine::TransitionHandle slide_;
    double settledAt_ = 0;         // ms: when the last show has slid in
    long long touchesAtShow_ = 0;  // touches begun when it was shown
};
using TopMenuBarPtr = std::shared_ptr<TopMenuBar>;

}  // namespace app
