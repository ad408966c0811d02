#pragma once
// The debrief's plot: a judged quantity against time (or against the question number of a drill),
// with its tolerance band shaded, the phases of the attempt along the top, and a marker where a
// tolerance was first broken.
//
// Reads: a PlotData (the lines, the band, the phase spans, the break), given whole with setData.
// Shows: a framed plot area with grid lines at labelled ticks on both axes (times as m:ss), the band,
// the lines (clipped to the area), a legend when there is more than one line, the phase strip with
// the names that fit, and the break marker with its time. Everything is drawn with the display list's
// shapes and text, so it stays sharp at any pixel density.
//
// The component is placed by its top-left corner; its box is width x height.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DisplayObject.h"

namespace app {

struct PlotSeries {
    std::string name;
    engine::Color colour;
    std::vector<engine::Point> points;  // (x, value), x ascending
    bool dots = false;                  // a dot on each point (a few scores rather than a trace)
};

struct PlotSpan {
    double from = 0, to = 0;
    std::string label;
    engine::Color colour;
};

struct PlotMark {
    double x = 0, y = 0;
    std::string label;
};

struct PlotData {
    std::string title;  // above the plot, "Course deviation (º)"
    std::string unit;   // after each value tick, "º"
    enum class XAxis { Time, Count } xAxis = XAxis::Time;
    std::string xTitle;  // under the axis, "time" or "question"
    std::vector<PlotSeries> series;
    std::optional<std::pair<double, double>> band;
    std::vector<PlotSpan> spans;
    std::optional<PlotMark> breakMark;
    // Ranges; from the data (and the band) when not given.
    std::optional<double> xMin, xMax, yMin, yMax;
};

class DeviationPlot : public engine::Group {
   public:
    static std::shared_ptr<DeviationPlot> create(double width, double height);

    void setData(PlotData data);
    const PlotData& data() const { return data_; }

    // The ranges and ticks in use.
    double xMin = 0, xMax = 1, yMin = -1, yMax = 1;
    std::vector<double> xTicks, yTicks;
    std::vector<std::string> xTickLabels, yTickLabels;

    // Where a value lies in the component's own coordinates, the plot area's box, and the part of
    // it below the phase strip over which the values run.
    engine::Point plotPoint(double x, double y) const;
    engine::Bounds plotArea() const;
    engine::Bounds valueArea() const;
    engine::Bounds localBounds() const override { return {0, 0, width_, height_}; }

    // Sizes shared with the tests.
    static constexpr double kLeft = 50, kRight = 14, kTop = 30, kBottom = 36;
    static constexpr double kStripHeight = 14;

   protected:
    DeviationPlot() = default;

   private:
    void rebuild();
    void chooseRanges();

    double width_ = 0, height_ = 0;
    size_t drawnPoints_ = 0;
    PlotData data_;
};

// Tick positions from lo to hi, a step from `steps` (times powers of ten when `decimal`) giving at
// most `most` ticks.
std::vector<double> niceTicks(double lo, double hi, int most, bool decimal, const std::vector<double>& steps);

}  // namespace app
