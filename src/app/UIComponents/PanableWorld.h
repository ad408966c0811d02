#pragma once
// The ILS trainer's world: a runway with its localizer and glide slope, seen at once from above (the
// plan view, upper half of the screen) and from the side (the profile view, lower half), both cut to
// the map window and scrolled together horizontally by a drag or by the trainer following the aircraft.
//
// Coordinates, all in units (the trainer draws 10 feet per unit on both axes, so the 3 degree line is
// a true glide path):
//   window   the clipping window's centre; it is w wide and 2H tall and the owner puts its origin on
//            the top edge of the screen, w/2 right of the map window's left edge: only its lower half
//            is on screen, showing window x from -w/2 to w/2.
//   world    the world layer, offset horizontally by worldX from the window's origin: x 0..W, y 0..H.
//   plan     mapArea's own coordinates = world coordinates (x 0..W, y 0..H/2, y grows south).
//   profile  profileArea's own coordinates = world moved up by H/2 (x 0..W, y 0..H/2, y grows down).
// Plan and profile share x, so the aircraft's two sprites stand one above the other.
#include <memory>
#include <string>

#include "UIComponents/ClearView.h"
#include "UIComponents/ContrailLayer.h"
#include "UIComponents/MapArea.h"
#include "UIComponents/NavStationLike.h"
#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"

namespace app {

class Airplane;

// What the world's units stand for: feet along the ground (both axes of the plan view and the side
// view's x, so that the two views stay aligned) and feet up (the side view's heights). A side view
// whose heights are finer than its lengths is drawn `heightFactor` times taller than true.
struct WorldScale {
    double feetPerUnit = 10;
    double feetPerUnitUp = 10;
    double heightFactor() const { return feetPerUnit / feetPerUnitUp; }
};

// The runway seen from above with the localizer antenna beyond its far end. Its reference point is
// the antenna (59/60 of the image's width from its left edge, half its height). A navigation display
// tuned to it reads the localizer course; the type and course it is given are ignored.
class LocStation : public engine::Image, public NavStationLike {
   public:
    static constexpr const char* kImage = "images/runwayLocalizer.png";
    static constexpr double kCourse = 90;  // the localizer course, east
    static constexpr double kAntennaFraction = 59.0 / 60.0;

    static std::shared_ptr<LocStation> create();

    engine::Point stationPosition() const override { return {x, y}; }
    void setType(const std::string&) override {}
    void setOBS(double) override {}
    double LocalizerCRS() const override { return kCourse; }
    std::optional<nav::NavaidIdentity> radioIdentity() const override { return radio_; }
    void setRadio(const nav::NavaidIdentity& radio) { radio_ = radio; }

    // Straight plan distance, in units, from the antenna to the aircraft's top-down sprite; 0 before
    // an aircraft has been added to the world.
    double distanceInPixels() const;

   private:
    friend class PanableWorld;
    std::weak_ptr<engine::DisplayObject> airplaneSprite_;
    std::optional<nav::NavaidIdentity> radio_;
};

// The side view: a clipping box 2W wide and H tall centred on its own origin, which the world puts at
// world (0, H/2). It carries its own contrail.
class ProfileArea : public engine::Container {
   public:
    std::shared_ptr<ContrailLayer> contrail;  // named "profileContrail"
};

class PanableWorld : public engine::Container {
   public:
    static constexpr const char* kSkyImage = "images/skyGradient.png";
    static constexpr const char* kGSImage = "images/runawayGSProfile.png";
    static constexpr double kGSWidth = 290, kGSHeight = 47;
    static constexpr double kGSAntennaX = 189, kGSAntennaY = 27;  // from the image's top-left corner
    static constexpr double kGroundStripHeight = 50;
    static constexpr double kGlidePathLength = 800;
    static constexpr double kGlidePathDegrees = 3;
    static constexpr double kGroundBelowGS = 10;  // the aircraft's lowest point below the GS antenna

    // worldWidth W, screenHeight H, windowWidth w. Starts with the world's west end at the window's
    // left edge.
    static std::shared_ptr<PanableWorld> create(double worldWidth, double screenHeight, double windowWidth);

    // Where the antennas stand in a world W wide and H tall, before it is built (an exercise lays its
    // approach out from them): the localizer antenna in the plan view, the glide-slope antenna in the
    // profile view (plan and profile share x), and the aircraft's lowest point in the profile view.
    static engine::Point localizerAntennaAt(double W, double H);
    static engine::Point GSAntennaAt(double W, double H);
    static double groundLevelAt(double W, double H) { return GSAntennaAt(W, H).y + kGroundBelowGS; }
    // The runway's threshold (world x), and where a realistic path meets the runway on that scale.
    static double runwayThresholdAt(double W, double H);
    static double touchdownXAt(double W, double H, double feetPerUnit);

    // --- documented fields ---
    std::shared_ptr<engine::RectShape> windowBackground;  // "windowBackground"
    std::shared_ptr<engine::Group> worldLayer;            // "worldLayer": holds both views, panned
    std::shared_ptr<MapArea> mapArea;                     // "mapArea": the plan view
    std::shared_ptr<ProfileArea> profileArea;             // "profileArea": the profile view
    std::shared_ptr<LocStation> locStation;               // "locStation"
    std::shared_ptr<engine::Image> GSStation;             // "GSStation": its position is the antenna
    std::shared_ptr<engine::Image> sky;                   // "sky"
    std::shared_ptr<engine::RectShape> groundStrip;       // "groundStrip"
    std::shared_ptr<engine::Line> glidePath;              // "glidePath"
    // "height x5" in the side view's lower left corner while heights are drawn larger than lengths.
    std::shared_ptr<engine::Text> heightScaleLabel;  // "heightScaleLabel"
    // Where a realistic glide path starts: on the runway where the aircraft stands when its wheels
    // touch, as far past the threshold as puts the 3 degree path 50 ft over it (an empty marker in
    // the profile view).
    std::shared_ptr<engine::Group> touchdownPoint;  // "touchdownPoint"
    static constexpr double kThresholdCrossingFeet = 50;
    // The runway's ends in world x (the threshold, west, and the far end): the runway picture's
    // paved part, from 47.5 to 272.5 of its 300 units.
    double runwayThresholdX() const;
    double runwayEndX() const;
    double groundLevelY = 0;  // lowest profile y of the aircraft's side view
    double worldX = 0;        // offset of the world layer from the window's origin

    // Draws the glide path from the antenna (the trainer's, 10 ft a unit both ways) or from the
    // touchdown point (realistic, on `scale`): the touchdown point moves to where the path crosses
    // the threshold at 50 ft, and the path rises at the angle the side view's height factor makes of
    // 3 degrees, up to the view's top or the world's west end.
    void setGlidePathFromTouchdown(bool fromTouchdown, const WorldScale& scale = {});
    const WorldScale& scale() const { return scale_; }
    bool pathFromTouchdown() const { return fromTouchdown_; }
    // The path's height above the ground in feet at world x `x` (realistic: from the touchdown point;
    // the trainer's: from the antenna's top, 100 ft up).
    double glidePathFeetAt(double x) const;

    // worldX = x held within [w/2 - W, -w/2]: the window never shows beyond either end of the world
    // (`beyond` units more lets an end come into the window, for keeping an aircraft there clear of
    // the controls). Over `ms` milliseconds when given (worldX is at once where the glide ends).
    void setWorldX(double x, double beyond = 0, double ms = 0);
    // How far the world can pan from where it is drawn (content units, along x only).
    clearview::Range panRange(double beyond = 0) const;
    void panBy(double dx) { setWorldX(worldX + dx); }
    // Puts the aircraft's top-down sprite into the plan view and its side view into the profile view,
    // above everything else in each. The aircraft must have a side view.
    bool addAirplane(const std::shared_ptr<Airplane>& airplane);

    double worldWidth() const { return W_; }
    double screenHeight() const { return H_; }
    double windowWidth() const { return w_; }
    // The world x seen at the window's left edge.
    double leftEdgeWorldX() const { return -w_ / 2 - worldX; }

   protected:
    PanableWorld() = default;

   private:
    void build();
    bool pan(const engine::TouchEvent& e);

    double W_ = 0, H_ = 0, w_ = 0;
    WorldScale scale_;
    bool fromTouchdown_ = false;
    engine::FingerClaim finger_;  // the finger that pans
    double grabOffset_ = 0;
    std::weak_ptr<Airplane> airplane_;
};

}  // namespace app
