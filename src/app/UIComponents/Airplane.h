#pragma once
// The simulated aircraft: its heading and its map position, drawn as a top-down sprite (placed on a map
// by the owning screen) and, for the ILS trainer, as a side-view sprite whose picture follows the
// heading. Every move goes through moveTo, which keeps the aircraft on its map's `bg` and then calls the
// moved-observers. The aircraft knows nothing of speed or wind: the screens hand it displacements.
//
// The sprites are owned by the aircraft and inserted into their views by the owner; touch handlers on
// them refer to the aircraft weakly, so a sprite that outlives its aircraft simply stops reacting.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"
#include "engine/Transition.h"

namespace app {

struct AirplaneOptions {
    bool useProfileSprite = false;         // also build the side-view sprite (ILS trainer)
    std::optional<double> groundLevelY{};  // lowest y (largest value) of the side-view sprite
};

class Airplane : public std::enable_shared_from_this<Airplane> {
   public:
    using Options = AirplaneOptions;

    static constexpr double kTopDownSize = 65;  // units, "images/airplane.png"
    static constexpr double kGlideMs = 300;     // animated moveTo
    static constexpr const char* kTopDownImage = "images/airplane.png";
    static constexpr const char* kProfileSheetImage = "images/spriteSheets/airplaneProfile.png";

    static std::shared_ptr<Airplane> create(Options options = {});

    // Fields read directly by the screens and the test mode.
    double HDG = 0;            // degrees in [0, 360)
    bool isDragged = false;    // a finger holds either sprite
    bool disableDrag = false;  // while true, touches on the sprites are not handled at all

    // Seen from above: position = map position, rotation = HDG. Named "topDownSprite".
    std::shared_ptr<engine::Image> topDownSprite;
    // Seen from the side (only with useProfileSprite): one frame per 10 degrees. Named "profileSprite".
    std::shared_ptr<engine::Sprite> profileSprite;

    void setHDG(double heading);
    double getHDG() const { return HDG; }
    engine::Point getLateralXY() const;

    // Places the aircraft at map (x, y), clamped so that the whole sprite stays on the map. profileY moves
    // the side-view sprite vertically; animated glides the top-down sprite there over 300 ms and calls the
    // observers when it arrives. False, and nothing moves, when the map group has no `bg`.
    bool moveTo(double x, double y, std::optional<double> profileY = std::nullopt, bool animated = false);
    bool moveBy(double dx, double dy, double dProfileY = 0);

    // Called after every move, in order of registration; never removed.
    void addOnMovedObserver(std::function<void()> callback);

    // Side-view frame (1..36) shown for a heading: frame k covers 10k - 5 up to 10k + 5, north is 36.
    static int frameForHeading(double heading);

   private:
    Airplane() = default;
    void build();
    void notifyMoved();
    // Height of the view holding the side-view sprite, leaving the sprite itself out.
    double profileViewHeight() const;
    bool onTopDownTouch(const engine::TouchEvent& e);
    bool onProfileTouch(const engine::TouchEvent& e);
    // One finger drags a sprite, the grab offset kept; `place` puts the aircraft where the finger has
    // brought the sprite's reference point (in the sprite's parent's space).
    struct Drag {
        engine::FingerClaim finger;  // lets go when the aircraft goes, too
        engine::Point offset;
    };
    bool followDrag(Drag& drag, engine::DisplayObject& sprite, const engine::TouchEvent& e,
                    const std::function<void(engine::Point)>& place);
    void updateDragged() { isDragged = topDrag_.finger.isHeld() || profileDrag_.finger.isHeld(); }

    Options options_;
    std::vector<std::function<void()>> observers_;
    Drag topDrag_, profileDrag_;
    engine::TransitionHandle glide_;
};

}  // namespace app
