#pragma once
// The DME visualizer's side panel at the visible left edge: the back and "Explain" buttons, the three values,
// and a handle along its right edge that slides the panel away (all but the handle) and back.
#include <functional>
#include <memory>
#include <vector>

#include "UIComponents/DMEMeasures.h"
#include "engine/DisplayObject.h"
#include "engine/Transition.h"

namespace app {

class DMESidePanel : public engine::Group {
   public:
    static constexpr double kSlideMs = 200;

    static std::shared_ptr<DMESidePanel> create(const DMEGeometry& g, std::function<void()> onBack,
                                                std::function<void()> onExplain);

    // Observers get the new open state at once, while the slide is still running. An empty one is
    // ignored.
    void addPanelOpenCloseObserver(std::function<void(bool open)> fn);
    void updateLabels(double altitude, double slantRange, double groundDistance);
    // What a tap on the handle does.
    void toggle();
    bool isOpen() const { return open_; }
    // x of the panel while it is slid away.
    double closedX() const;

    engine::Image* arrow() const { return arrow_.get(); }
    engine::Text* altitudeValue() const { return values_[0].get(); }
    engine::Text* groundDistanceValue() const { return values_[1].get(); }
    engine::Text* slantRangeValue() const { return values_[2].get(); }

   private:
    DMEGeometry g_;
    bool open_ = true;
    engine::ImagePtr arrow_;
    engine::TextPtr values_[3];
    std::vector<std::function<void(bool)>> observers_;
    engine::TransitionHandle slide_, turn_;
};

}  // namespace app
