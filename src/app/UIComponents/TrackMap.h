#pragma once
// The debrief's map: the track the aircraft flew drawn over the ideal track, north up at one scale
// that fits them both, with the stations, a mile grid, a scale bar, the start and the place where a
// tolerance was first broken.
//
// Reads: a TrackData in feet (x east, y south), given whole with setData. Shows: the map in a box of
// width x height placed by its top-left corner, clipped to it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DisplayObject.h"

namespace app {

struct TrackStation {
    enum class Kind { VOR, NDB } kind = Kind::VOR;
    engine::Point position;
};

struct TrackData {
    std::vector<engine::Point> flown;
    std::vector<engine::Point> ideal;
    std::vector<TrackStation> stations;
    std::optional<std::pair<engine::Point, engine::Point>> runway;  // threshold end to far end
    std::optional<engine::Point> breakAt;
    // Position fixes answered on a map: where the aircraft was and where the tap fell, each with its
    // band (a circle of that radius, feet, about the truth).
    struct Fix {
        engine::Point truth, tap;
        bool right = false;
    };
    std::vector<Fix> fixes;
    double fixBand = 0;
};

class TrackMap : public engine::Group {
   public:
    static std::shared_ptr<TrackMap> create(double width, double height);

    void setData(TrackData data);
    const TrackData& data() const { return data_; }

    // Units of the map per foot, and where a place (feet) lies in the component's coordinates.
    double unitsPerFoot() const { return scale_; }
    engine::Point toLocal(engine::Point feet) const;
    engine::Bounds localBounds() const override { return {0, 0, width_, height_}; }
    // The flown track as drawn (points closer than a unit apart are merged).
    size_t drawnPoints() const { return drawn_; }
    std::string scaleText() const { return scaleText_; }

    static constexpr double kMargin = 26;

   protected:
    TrackMap() = default;

   private:
    void rebuild();

    double width_ = 0, height_ = 0;
    double scale_ = 1;
    engine::Point centreFeet_;
    size_t drawn_ = 0;
    std::string scaleText_;
    TrackData data_;
};

}  // namespace app
