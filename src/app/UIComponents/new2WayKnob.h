#pragma once
// A two-position rotary switch in the style of an aircraft panel: the knob points up-left (-45°) when
// off and up-right (+45°) when on, with a tick and a label on each side and a caption below. It only
// shows and flips its state and clicks; the owner attaches a tap listener, decides when it flips and
// what the state means.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/DisplayObject.h"

namespace app {

struct TwoWayKnobOptions {
    std::string name;            // object name, for scripts
    std::string labelTxt;        // caption
    std::string offLbl = "OFF";  // left label
    std::string onLbl = "ON";    // right label
    // Starting position: off only for exactly false; any other value (null included) means on.
    nlohmann::json startOn = nullptr;
    bool clickWhenOff = true;  // also click when turned off
    // Colour of caption, labels and ticks: [r, g, b, a] from 0 to 1; missing parts count as 1.
    nlohmann::json textColor = nlohmann::json::array({1, 1, 1, 1});
};

class TwoWayKnob : public engine::Group {
   public:
    explicit TwoWayKnob(const TwoWayKnobOptions& options);

    bool isOn = true;
    bool clickWhenOff = true;

    // Flips the position at once, with the knob click (when turning off only with clickWhenOff).
    void toggle();
    // Red, green, blue and alpha from 0 to 1; a missing or non-numeric component counts as 1.
    void setTextColor(const nlohmann::json& rgba);
    void setTextColor(double r, double g, double b, double a = 1) {
        setTextColor(nlohmann::json::array({r, g, b, a}));
    }

    engine::Image* knob() const { return knob_.get(); }
    engine::Text* caption() const { return caption_.get(); }
    engine::Text* offLabel() const { return offLabel_.get(); }
    engine::Text* onLabel() const { return onLabel_.get(); }
    engine::RectShape* offTick() const { return offTick_.get(); }
    engine::RectShape* onTick() const { return onTick_.get(); }
    engine::Color textColor() const { return color_; }

   private:
    void showPosition();

    engine::ImagePtr knob_;
    engine::TextPtr caption_, offLabel_, onLabel_;
    std::shared_ptr<engine::RectShape> offTick_, onTick_;
    engine::Color color_{1, 1, 1, 1};
};
using TwoWayKnobPtr = std::shared_ptr<TwoWayKnob>;

// Makes a knob centred on its origin (the owner places and inserts it).
TwoWayKnobPtr new2WayKnob(const TwoWayKnobOptions& options = {});

}  // namespace app
