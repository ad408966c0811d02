#pragma once
// The modal wind panel: a dial turned to the direction the wind blows from and a vertical slider for
// its speed, each with an AFStepperBtn under it, on a dark-grey rectangle (70% x 70% of the content
// area) titled "Wind Control" over a FullScreenOverlay. "Done" (top right), the close mark "✕" (top
// left) and a tap on the overlay outside the rectangle, once the overlay is armed, close it.
//
// Reads: drags of the dial's disc (it follows the finger continuously), drags of the speed head (it
// snaps to whole knots), the steppers, setWind.
// Shows: the direction as three digits and "º" ("360º" for 0 and 360), the speed as "35 kt".
// Tells: every change is written into the wind record the owner gave and reported through
// onWindChange at once, so the wind acts while the panel is open. Opening reports twice, the direction
// first.
//
// The panel lays itself out around the centre of the content area: the owner adds it to its screen
// unmoved.
#include <functional>
#include <memory>
#include <optional>

#include "UIComponents/FullScreenOverlay.h"
#include "UIComponents/HeadDrag.h"
#include "UIComponents/RotaryDrag.h"
#include "UIComponents/buttons/AFStepperBtn.h"
#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"

namespace app {

// The wind: where it blows from (whole degrees, 0..360) and how hard (whole knots).
struct WindRecord {
    double direction = 0;
    double speed = 0;
};

// The direction dial: a blue disc with a dark-grey middle and a dot that points at the direction, under
// a fixed label. Centred on its origin.
class WindDirectionDial : public engine::Group {
   public:
    static std::shared_ptr<WindDirectionDial> create(std::function<void(double)> onChange);

    // Normalises into 0..360 and rounds half up to a whole degree (359.5 and above give 360), turns the
    // disc, writes the label and reports. Without a value (or with one that is not a number) nothing
    // happens.
    void setWindDirection(std::optional<double> degrees);
    double windDirection = 0;

    engine::GroupPtr disc;                // "windDisc"
    std::shared_ptr<engine::Text> label;  // "windDirectionLabel"
    bool isDragged() const { return drag_.isDragged(); }

    // "005º", "045º", "270º", "360º" (0 too).
    static std::string directionText(double direction);

   protected:
    WindDirectionDial() = default;

   private:
    bool onTouch(const engine::TouchEvent& e);
    std::function<void(double)> onChange_;
    RotaryDrag drag_{RotaryDrag::Angles::Screen};
    double startTurn_ = 0;
};

// The speed slider: an outlined track 18 x 180 and a blue head carrying the speed, which runs from
// y = 90 (0 kt) to y = -90 (maxWindSpeed). Centred on its origin.
class WindSpeedSlider : public engine::Group {
   public:
    static std::shared_ptr<WindSpeedSlider> create(double maxWindSpeed, std::function<void(double)> onChange);

    // Rounds half up to whole knots, limits to 0..maxWindSpeed, moves the head there and reports.
    // Without a value (or with one that is not a number) nothing happens.
    void setWindSpeed(std::optional<double> knots);
    double windSpeed = 0;
    double maxWindSpeed() const { return max_; }

    std::shared_ptr<engine::RectShape> track;  // "windSpeedTrack"
    engine::GroupPtr head;                     // "windSpeedHead"
    std::shared_ptr<engine::Text> headText;    // "windSpeedText"
    bool isDragged() const { return drag_.isDragged(); }

    static constexpr double kHalfTravel = 90;

   protected:
    WindSpeedSlider() = default;

   private:
    bool onTouch(const engine::TouchEvent& e);
    std::function<void(double)> onChange_;
    double max_ = 100;
    HeadDrag drag_;
};

struct WindControlOptions {
    std::function<void(const WindRecord&)> onWindChange;  // required
    double maxWindSpeed = 100;
};

class WindControlPanel : public engine::Group {
   public:
    // `wind` is the owner's record, written in place (the panel keeps it alive while it lives); an
    // owner that keeps its wind as a member passes an aliasing pointer to it. Null: the panel keeps a
    // record of its own.
    static std::shared_ptr<WindControlPanel> create(std::shared_ptr<WindRecord> wind,
                                                    WindControlOptions options);

    // The dial's setWindDirection, then the slider's setWindSpeed; each reports on its own.
    void setWind(WindRecord wind);
    // Removes the panel and its overlay; any repeat of a stepper ends with it. Closing again does nothing.
    void close();
    bool isOpen() const { return open_ && !isRemoved(); }

    std::shared_ptr<WindRecord> wind;
    double maxWindSpeed = 100;

    FullScreenOverlayPtr overlay;                    // "FullScreenOverlay"
    std::shared_ptr<engine::RectShape> background;   // "windPanelBG"
    std::shared_ptr<engine::Text> title;             // "Wind Control"
    std::shared_ptr<WindDirectionDial> dial;         // "WindDirectionDial"
    std::shared_ptr<WindSpeedSlider> slider;         // "WindSpeedSlider"
    std::shared_ptr<AFStepperBtn> directionStepper;  // "directionStepper"
    std::shared_ptr<AFStepperBtn> speedStepper;      // "speedStepper"
    engine::widgets::PushButtonPtr doneButton;       // "windPanelDone"
    std::shared_ptr<engine::Text> closeMark;         // "windPanelClose"
    std::shared_ptr<engine::RectShape> closeTarget;  // "windPanelCloseArea": the mark's finger-sized square

    static constexpr double kPanelShare = 0.7;    // of the content width and height
    static constexpr double kControlOffset = 80;  // dial left, slider right of the centre
    // Control centre to its stepper's top edge: the stepper's touch area clear of the speed head's
    // at 0 kt.
    static constexpr double kStepperDrop = 121;
    static constexpr double kDoneWidth = 80, kDoneHeight = 44, kDoneMargin = 10;

   protected:
    WindControlPanel() = default;

   private:
    void build(WindControlOptions options);
    void report();

    std::function<void(const WindRecord&)> onWindChange_;
    bool open_ = true;
};
using WindControlPanelPtr = std::shared_ptr<WindControlPanel>;

inline WindControlPanelPtr newWindControlPanel(std::shared_ptr<WindRecord> wind, WindControlOptions options) {
    return WindControlPanel::create(std::move(wind), std::move(options));
}

}  // namespace app
