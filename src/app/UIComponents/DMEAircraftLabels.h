#pragma once
// The three values the DME visualizer writes beside its triangle: the height above the aircraft, the slant
// range halfway down its long side, the ground distance at its flat side. The first two are kept whole on the
// sky beside the panel.
#include <memory>
#include <optional>

#include "UIComponents/DMEMeasures.h"
#include "engine/DisplayObject.h"

namespace app {

class DMEAircraftLabels : public engine::Group {
   public:
    static constexpr double kFontSize = 20;

    static std::shared_ptr<DMEAircraftLabels> create(double groundY, const VisibleScreen& screen);

    // Rewrites the texts when the distances are given, and places the labels when both objects are.
    void update(const std::optional<DMEDistances>& d, const engine::DisplayObject* aircraft,
                const engine::DisplayObject* station);

    engine::Text* altitudeLabel() const { return altitude_.get(); }
    engine::Text* slantRangeLabel() const { return slantRange_.get(); }
    engine::Text* groundDistanceLabel() const { return groundDistance_.get(); }
    bool isGroundDistanceOnGround() const { return groundDistanceOnGround_; }
    // Where the sky starts beside the panel (the height label keeps right of it from the next update).
    void setLeftEdge(double x) { leftEdge_ = x; }

   private:
    void placeHalos();

    double groundY_ = 0;
    VisibleScreen screen_;
    engine::TextPtr halos_[3][4];
    double leftEdge_ = -1e9;
    bool groundDistanceOnGround_ = true;  // below the ground line in white, or above it in black
    engine::TextPtr altitude_, slantRange_, groundDistance_;
};

}  // namespace app
