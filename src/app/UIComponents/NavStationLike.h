#pragma once
// What a navigation display needs of the station it is tuned to: a position in the same map frame as
// the aircraft's top-down sprite, a type it can set from its face ("VOR" or "NDB") and a course it can
// hand on. The localizer of the ILS world also gives its course. A station may say who it is on the
// radio (its ident, frequency and Morse tone, as tuned for its present type).
#include <optional>
#include <string>

#include "engine/Geometry.h"
#include "nav/StationRadio.h"

namespace app {

class NavStationLike {
   public:
    virtual ~NavStationLike() = default;
    virtual engine::Point stationPosition() const = 0;
    virtual void setType(const std::string& type) = 0;
    virtual void setOBS(double degrees) = 0;
    virtual double LocalizerCRS() const { return 0; }
    virtual std::optional<nav::NavaidIdentity> radioIdentity() const { return std::nullopt; }
};

}  // namespace app
