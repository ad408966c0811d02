#pragma once
// The buttons of the top menu bar. Every button is a two-state toggle: each tap runs the screen's
// handler and then flips the button's look (its label, its image or its badge). What the tap does to
// the simulation is the screen's business; the button carries only the look, the flag and whether it
// is enabled.
//
// The button is a group whose origin is the top-left corner of its control, so that the bar can lay
// buttons out by their left edges. A text button holds a blue push button (80 by 44 unless sized); an
// image button holds a plain group with one image and has no pressed look.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"

namespace app {

// Handler of a button: gets the tap event, or null when the screen calls `tap` itself.
using TopBarTapHandler = std::function<void(const engine::TapEvent* event)>;

struct TopBarMenuButtonOptions {
    std::optional<std::string> label;     // text of a text button; "label" when absent
    std::optional<std::string> id;        // identifier of the push button
    std::optional<std::string> altLabel;  // alternate text
    std::optional<std::string> imageOn;   // initial image; giving it makes an image button
    std::optional<std::string> imageOff;  // alternate image
    std::optional<double> width, height;  // image size, or push button size (80 by 44)
    TopBarTapHandler onTap;               // when absent a tap prints a diagnostic
    std::optional<std::string> badgeImg;
    double badgeWidth = 0, badgeHeight = 0;
    bool showBadgeOnAltMode = false;  // flip the badge on every toggle
    // Name of the button in the display tree, for the driver; the id when absent.
    std::optional<std::string> name;
};

class TopBarMenuButton : public engine::Group {
   public:
    static std::shared_ptr<TopBarMenuButton> create(
        std::optional<TopBarMenuButtonOptions> options = std::nullopt);

    // True while the alternate label or image shows.
    bool isShowingAltLabel() const { return isShowingAltLabel_; }
    bool isEnabled() const { return isEnabled_; }
    const TopBarMenuButtonOptions& options() const { return opt_; }
    bool isImageButton() const { return opt_.imageOn.has_value(); }

    // Size of the control (the badge may reach a little beyond it).
    double controlWidth() const { return width_; }
    double controlHeight() const { return height_; }

    // Flips the look without running the handler (a screen brings the look in line with a state).
    void toggle();
    // Shows `label` when the alternate is showing and `altLabel` otherwise; flips the flag.
    bool toggleLabel();
    // Swaps imageOn and imageOff at the same size and place; flips the flag.
    void toggleImage();
    // Disabled: taps pass through to whatever lies beneath and the button is drawn at 70% opacity.
    void setEnabled(bool on);
    // What a user's tap does, whether or not the button is enabled: handler (without event), then toggle.
    void tap();
    // Asked before a user's tap acts (the bar holding the button sets it): a tap it refuses does
    // nothing and goes no further. Not asked by tap().
    void setTapGate(std::function<bool(const engine::TapEvent&)> gate) { tapGate_ = std::move(gate); }

    // The label shown now ("" for an image button) and the image shown now ("" for a text button).
    std::string currentLabel() const;
    std::string currentImage() const;

    // Parts: the push button of a text button, or the group and image of an image button; the badge.
    engine::widgets::PushButton* pushButton() const { return button_.get(); }
    engine::Group* imageGroup() const { return imageGroup_.get(); }
    engine::Image* image() const { return image_.get(); }
    engine::Image* badge() const { return badge_.get(); }
    // The image group's own record of the enabled flag.
    bool imageGroupEnabled() const { return imageGroupEnabled_; }

   protected:
    TopBarMenuButton() = default;

   private:
    void build();
    void runHandler(const engine::TapEvent* event);
    bool onControlTap(const engine::TapEvent& e);

    TopBarMenuButtonOptions opt_;
    double width_ = 80, height_ = 44;
    bool isShowingAltLabel_ = false;
    bool isEnabled_ = true;
    bool imageGroupEnabled_ = true;
    engine::widgets::PushButtonPtr button_;
    engine::GroupPtr imageGroup_;
    engine::ImagePtr image_;
    engine::ImagePtr badge_;
    std::function<bool(const engine::TapEvent&)> tapGate_;
};
using TopBarMenuButtonPtr = std::shared_ptr<TopBarMenuButton>;

// The general factory: every option may be left out, and so may the table.
TopBarMenuButtonPtr newTopBarMenuButton(std::optional<TopBarMenuButtonOptions> options = std::nullopt);

// The presets of the trainer screens. Names in the display tree: closeBtn, helpBtn, flyBtn, testBtn,
// contrailBtn, windBtn, motionBtn.
TopBarMenuButtonPtr newBackButton(TopBarTapHandler onTap);          // "< Back", id "closeBtn"
TopBarMenuButtonPtr newHelpButton(TopBarTapHandler onTap);          // "?", id "helpBtn"
TopBarMenuButtonPtr newFlyModeButton(TopBarTapHandler onTap);       // "Fly!" / "Stop!"
TopBarMenuButtonPtr newTestModeButton(TopBarTapHandler onTap);      // "Test", stop badge on the alternate
TopBarMenuButtonPtr newContrailButton(TopBarTapHandler onTap);      // contrail on / off image
TopBarMenuButtonPtr newWindToggleButton(TopBarTapHandler onTap);    // wind on / off image
TopBarMenuButtonPtr newMotionToggleButton(TopBarTapHandler onTap);  // motion sensors off / on image

}  // namespace app
