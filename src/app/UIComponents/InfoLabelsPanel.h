#pragma once
// Flight information labels: the strip of readouts at the bottom of a trainer's map.
//
// Reads: nothing by itself; the trainer feeds every value (DME distances, true airspeed, ground speed,
// the wind record) and says when the airspeed is being changed and when fly mode shows its readouts.
// Shows: "NAV1: 12.5 NM", "NAV2: 12.5 NM", "TAS: 120 kt", "GS: 118 kt" and the wind "045º/15 kt" in a
// tappable box that opens the wind panel. The layout is fixed once from sample texts, so later values
// never move the readouts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DisplayObject.h"

namespace app {

// The rounded box that holds the wind readout.
class WindBox : public engine::Group {
   public:
    static std::shared_ptr<WindBox> create(double width, double textSize);
    void setText(const std::string& text);
    // Colours the text and the outline.
    void setTextColor(double r, double g, double b);
    const std::string& text() const { return label->text(); }

    std::shared_ptr<engine::RoundedRect> box;  // "windBoxFrame"
    std::shared_ptr<engine::Text> label;       // "windText"

   protected:
    WindBox() = default;
};

struct InfoWind {
    double direction = 0;  // degrees, from which it blows
    double speed = 0;      // knots
};
struct InfoLabelsOptions {
    bool showNav2 = true;
    std::string nav1LabelTxt = "NAV1: ";
    // Called with a tap on the wind box; its result says whether the tap was handled.
    std::function<bool(const engine::TapEvent&)> onWindLabelTap;
    double TAS = 120;
    double DME1 = 10.5, DME2 = 15.5;
    // The DME distances with their tenth even where it is 0 ("1.0 NM" rather than "1 NM").
    bool DMETenths = false;
    std::optional<InfoWind> wind;
};

class InfoLabelsPanel : public engine::Group {
   public:
    using WindValue = InfoWind;
    using Options = InfoLabelsOptions;

    static std::shared_ptr<InfoLabelsPanel> create(Options options = {});

    void setTAS(double knots);
    void setGS(double knots);
    void setWind(double direction, double speed);
    void setWind(const std::optional<WindValue>& wind);
    // Any wind record with `direction` and `speed` members (or a pointer to one; null is calm).
    template <class W>
    requires requires(const W& w) {
        w.direction;
        w.speed;
    }
    void setWind(const W& wind) { setWind(double(wind.direction), double(wind.speed)); }
    template <class W>
    void setWind(const W* wind) {
        wind ? setWind(double(wind->direction), double(wind->speed)) : setWind(0.0, 0.0);
    }
    // n = 1 sets the first distance readout, any other n the second.
    void setDME(int n, double miles);
    // "TAS" shows the airspeed in red while it is being changed.
    void isBeingChanged(const std::string& what, bool changing);
    // Shows or hides TAS and GS (and the wind, when windShown too), faded over 300 ms when animated.
    void showFlightStats(bool show, bool animated, bool windShown);

    std::shared_ptr<engine::Text> nav1Caption, nav1Value;  // "nav1Caption", "nav1Value"
    std::shared_ptr<engine::Text> nav2Caption, nav2Value;  // "nav2Caption", "nav2Value"
    std::shared_ptr<engine::Text> TASCaption, TASValue;    // "TASCaption", "TASValue"
    std::shared_ptr<engine::Text> GSCaption, GSValue;      // "GSCaption", "GSValue"
    std::shared_ptr<engine::Text> windCaption;             // "windCaption"
    std::shared_ptr<WindBox> windBox;                      // "windBox"
    // The light plates the readouts stand on: the distances, TAS with GS, and the wind.
    std::shared_ptr<engine::RoundedRect> distancePlate, statsPlate, windPlate;

    static constexpr double kTextSize = 16;
    static constexpr double kFadeMs = 300;

   protected:
    InfoLabelsPanel() = default;

   private:
    void build();
    std::shared_ptr<engine::Text> newReadout(const std::string& text, const std::string& objName,
                                             bool isValue);

    Options options_;
    bool windBoxShown_ = false;  // false from the moment a fade-out starts
};

}  // namespace app
