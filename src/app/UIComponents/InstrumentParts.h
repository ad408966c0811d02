#pragma once
// Pieces shared by the round cockpit instruments: the black bezel, the orange index ticks and heading
// marker around the compass card, their colours, and the touch angle used by every knob and card drag.
#include "engine/DisplayObject.h"

namespace app::instrument {

inline const engine::Color kBezelRim = engine::Color::rgb(0.3, 0.3, 0.3);
inline const engine::Color kIndexOrange = engine::Color::rgb(1.0, 0.55, 0.0);
inline const engine::Color kNeedleGrey = engine::Color::rgb(0.85, 0.85, 0.85);
inline const engine::Color kFlagRed = engine::Color::rgb(0.85, 0.1, 0.1);
inline const engine::Color kCourseYellow =
    engine::Color::rgb(0.953, 0.765, 0.086);  // course arrow, deviation bar
inline const engine::Color kBearingGreen = engine::Color::rgb(0.243, 0.839, 0.655);  // bearing needle

inline constexpr double kBezelRadius = 117;
inline constexpr double kCardSize = 226;        // "images/compassCard.png"
inline constexpr double kCardRim = 113;         // radius of the card's edge
inline constexpr double kMarkerCentreY = -108;  // heading marker sits on the card's top edge

// Black circle of radius 117 with a dark-grey rim of width 2, centred on the group's origin.
std::shared_ptr<engine::Circle> newBezel(engine::Group* parent);
// Seven orange bars 4 x 10 from radius 103 to the card's rim at every 45 degrees but the top.
engine::GroupPtr newIndexTicks(engine::Group* parent);
// Orange triangle 18 wide and 14 high pointing down at the top of the card.
std::shared_ptr<engine::Polygon> newHeadingMarker(engine::Group* parent);

// Compass direction, in whole degrees clockwise from straight up, of `point` seen from `centre` (both
// in content coordinates): fix360(floor(alpha) + 90), alpha being the screen angle from +x toward +y.
double touchAngle(engine::Point centre, engine::Point point);
// The screen angle alpha itself, in degrees (-180, 180].
double screenAngle(engine::Point centre, engine::Point point);
// The turn from a start angle to a current one, brought into [-180, 180] so that crossing north does
// not jump a whole turn.
double wrapDelta(double delta);

// Centre of an object's own origin in content coordinates.
engine::Point contentOrigin(const engine::DisplayObject& obj);
// Whether a content point lies on the round face of radius (in the object's own units) about the
// object's origin: the corners of a card's square image are not the card.
bool onRoundFace(const engine::DisplayObject& obj, engine::Point content, double radius = kCardRim);

}  // namespace app::instrument
