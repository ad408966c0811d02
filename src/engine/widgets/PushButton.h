#pragma once
// A push button in the look of the operating system: a rounded rectangle with a centred label that
// shows a pressed look while a finger is down on it and acts when the press is released over it.
//
// Two looks: Blue (flat blue fill, white label; pressed: lighter, 70% opaque fill and a half
// transparent label) and Grey (embossed label on a grey fill with a light grey outline; pressed: fill
// and outline turn blue). The button is a group centred on its origin, named by its id, so that scripts
// find it with `dump ID`.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DisplayObject.h"

namespace engine::widgets {

enum class ButtonLook { Blue, Grey };

struct ButtonEvent {
    // "began" when a press starts, "moved" while it moves, "ended" when it is let go (over the button
    // or not: see `isWithinBounds`), "cancelled" when the touch is taken away.
    TouchPhase phase = TouchPhase::Began;
    bool isWithinBounds = true;  // the finger is over the button
    double x = 0, y = 0;         // content coordinates
    std::string id;
    class PushButton* target = nullptr;
};

struct ButtonOptions {
    std::string id;  // object name
    std::string label;
    double x = 0, y = 0;  // centre, in the parent's coordinates
    double width = 80, height = 44;
    double cornerRadius = 5;
    // The button takes presses over at least this square (content units) around its face, which may
    // stay smaller; 0 keeps presses to the face (see DisplayObject::touchArea).
    double minTouchSize = 0;
    double fontSize = 22;
    std::string font = "system";
    ButtonLook look = ButtonLook::Blue;
    // Outline width (0: none). The grey look always has its 2-unit outline.
    double strokeWidth = 0;
    // Colours; unset ones take the look's own.
    std::optional<Color> fillColor, fillColorOver, labelColor, labelColorOver, strokeColor, strokeColorOver;
    // Called when a press that began on the button is released over it. Its result is ignored. The tap
    // that the release makes goes to the button alone (a tap listener on it gets it), never to what
    // lies under the finger once onRelease has run.
    std::function<bool(const ButtonEvent&)> onRelease;
    // Called for every phase of a press (after the look is updated, before onRelease).
    std::function<bool(const ButtonEvent&)> onEvent;
};

class PushButton : public Group {
   public:
    explicit PushButton(ButtonOptions options);

    const std::string& id() const { return opt_.id; }
    const std::string& label() const { return opt_.label; }
    void setLabel(const std::string& text);
    // A disabled button is dimmed and lets touches pass to what lies beneath.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool isPressed() const { return pressed_; }
    // Whether a content point lies on the button's face (without the slop a press may slide by).
    bool coversPoint(double cx, double cy) const;

    double width() const override { return opt_.width; }
    double height() const override { return opt_.height; }

    // Parts, for tests and for owners that restyle them.
    RoundedRect* background() const { return bg_.get(); }
    Text* labelText() const { return label_.get(); }

    void setOnRelease(std::function<bool(const ButtonEvent&)> fn) { opt_.onRelease = std::move(fn); }
    void setOnEvent(std::function<bool(const ButtonEvent&)> fn) { opt_.onEvent = std::move(fn); }

   private:
    bool onTouch(const TouchEvent& e);
    bool within(double cx, double cy) const;
    void applyLook();
    void fitLabel();

    ButtonOptions opt_;
    std::shared_ptr<RoundedRect> bg_;
    TextPtr shadow_;  // emboss of the grey look
    TextPtr label_;
    bool enabled_ = true;
    bool pressed_ = false;
    int activeTouch_ = -1;
};
using PushButtonPtr = std::shared_ptr<PushButton>;

// Makes a button and, when a parent is given, inserts it on top of that parent.
PushButtonPtr newButton(Group* parent, ButtonOptions options);

// The shared colours of the two looks.
Color blueButtonFill();
Color blueButtonFillOver();
Color greyButtonFill();
Color greyButtonStroke();
Color greyButtonOver();

}  // namespace engine::widgets
