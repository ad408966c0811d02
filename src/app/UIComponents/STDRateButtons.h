#pragma once
// Standard-rate turn buttons: a left and a right arrow under the title "Standard Rate", with a cancel
// mark "×" between them (each takes a finger-sized square, so the three stand in a row).
//
// Reads: taps on the two arrows (each a step of half a standard rate towards its side; one step past
// 2.5 stops the turn) and on the cancel mark (stops the turn).
// Shows: the arrow of the turning side in dark green with its rate ("x0.5" ... "x2.5") below it, the
// other arrow grey; the cancel mark only while turning.
// Tells: onBtnTap after every tap that changed or cleared the rate; the owner then reads stdRateTurn()
// and turns by 0.003 degrees per millisecond per unit of it.
//
// The control is a group centred on the middle of the pair of buttons.
#include <functional>
#include <memory>
#include <string>

#include "engine/DisplayObject.h"

namespace app {

// One arrow button: a clear 54 x 44 hit area (taking a finger-sized square), the arrow and its rate
// label.
class STDRateButton : public engine::Group {
   public:
    static std::shared_ptr<STDRateButton> create(const std::string& id, bool mirrored);

    // On: the label shows and the arrow is dark green. Off: the label hides and the arrow is grey.
    void setOn(bool on);
    bool isOn() const { return on_; }
    const std::string& id() const { return name; }

    std::shared_ptr<engine::RectShape> hitArea;  // takes the taps
    std::shared_ptr<engine::Image> arrow;        // "images/rightSTDArrow.png", mirrored for "left"
    std::shared_ptr<engine::Text> label;         // "StdRateLabel"

    static constexpr double kWidth = 54, kHeight = 44;
    // Centre to centre from the cancel mark to either arrow: room for three fingers in a row.
    static double spacing();

   protected:
    STDRateButton() = default;

   private:
    bool on_ = false;
};

struct STDRateButtonsOptions {
    std::function<void()> onBtnTap;  // required
};

class STDRateButtons : public engine::Group {
   public:
    static std::shared_ptr<STDRateButtons> create(STDRateButtonsOptions options);

    // Signed multiple of the standard rate, in half steps from -2.5 (left) to 2.5 (right); 0: no turn.
    double stdRateTurn() const { return rate_; }

    std::shared_ptr<STDRateButton> leftBtn, rightBtn;  // "left", "right"
    std::shared_ptr<engine::Text> title;               // "Standard Rate"
    std::shared_ptr<engine::Text> cancelMark;          // "cancelMark"
    std::shared_ptr<engine::RectShape> cancelHit;      // "cancelHit": the cross's own tap area

    static const engine::Color kOnColor, kOffColor;

    // "x0.5", "x1", ... for a rate's size.
    static std::string rateText(double rate);

   protected:
    STDRateButtons() = default;

   private:
    void build(STDRateButtonsOptions options);
    void step(double delta);
    void clear();
    void showRate();

    std::function<void()> onBtnTap_;
    double rate_ = 0;
};
using STDRateButtonsPtr = std::shared_ptr<STDRateButtons>;

inline STDRateButtonsPtr newSTDRateButtons(STDRateButtonsOptions options) {
    return STDRateButtons::create(std::move(options));
}

}  // namespace app
