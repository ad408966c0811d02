// The debrief's plot and map: axes and ticks chosen from the data, the band, phases and break where
// the values put them, the map at one scale that fits the tracks north up, and the debrief made from
// a judged attempt. Screenshots at 1500 x 960 and at a phone's 2532 x 1170 go to
// <build>/screenshots/debrief/, each checked for the colours that must show where they belong.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestApp.h"
#include "UIComponents/DeviationPlot.h"
#include "UIComponents/TrackMap.h"
#include "engine/Platform.h"
#include "exercises/Debrief.h"
#include "exercises/VORRadialJudge.h"

namespace {

using namespace app;
using namespace app::exercises;

const std::filesystem::path kOut = std::filesystem::path(SKELMIR_BINARY_DIR) / "screenshots" / "debrief";
const engine::Color kBlue = engine::Color::rgb(0.1, 0.36, 0.8);

PlotData deviationData() {
    PlotData d;
    d.title = "Course deviation (º)";
    d.unit = "º";
    d.xTitle = "time";
    PlotSeries s{"Course deviation", kBlue, {}};
    for (int t = 0; t <= 150; ++t)
        s.points.push_back({double(t), t < 40 ? 10.0 : t < 60 ? 9.0 - (t - 40) * 0.5 : 0.0});
    d.series = {s};
    d.band = std::make_pair(-7.5, 7.5);
    d.spans = {{0, 45, "Intercepting", phaseColour(Phase::Intercepting)},
               {45, 150, "Established", phaseColour(Phase::Established)}};
    d.breakMark = PlotMark{100, 0, "Out of tolerance 1:40"};
    return d;
}

TEST(NiceTicks, StepsThatReadWell) {
    EXPECT_EQ(niceTicks(-10, 10, 6, true, {1, 2, 2.5, 5}), (std::vector<double>{-10, -5, 0, 5, 10}));
    EXPECT_EQ(niceTicks(0, 1, 6, true, {1, 2, 2.5, 5}), (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
    EXPECT_EQ(niceTicks(0, 1, 5, true, {1, 2, 2.5, 5}), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(niceTicks(0, 150, 4, false, {10, 15, 30, 60}), (std::vector<double>{0, 60, 120}));
    EXPECT_EQ(niceTicks(0, 7000, 3, false, {60, 600}),
              (std::vector<double>{0, 2400, 4800}));  // doubled past the list
    EXPECT_TRUE(niceTicks(5, 5, 6, true, {1}).empty());
}

TEST(DeviationPlot, AxesBandPhasesAndBreakWhereTheValuesAre) {
    testing_support::TestApp app;
    auto plot = DeviationPlot::create(440, 240);
    app.stage().insert(plot);
    plot->setData(deviationData());
    // Symmetric about zero, wide enough for the band with room: 4/3 of 7.5 is 10.
    EXPECT_EQ(plot->yMin, -10);
    EXPECT_EQ(plot->yMax, 10);
    EXPECT_EQ(plot->yTickLabels.front(), "-10º");
    EXPECT_EQ(plot->yTickLabels.back(), "10º");
    EXPECT_EQ(plot->xMin, 0);
    EXPECT_EQ(plot->xMax, 150);
    EXPECT_EQ(plot->xTickLabels, (std::vector<std::string>{"0:00", "0:30", "1:00", "1:30", "2:00", "2:30"}));

    const engine::Bounds area = plot->plotArea();
    auto* band = plot->findByName("toleranceBand");
    ASSERT_NE(band, nullptr);
    EXPECT_NEAR(band->localBounds().height(), plot->valueArea().height() * 0.75, 1e-9);
    auto* marker = plot->findByName("breakMarker");
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(plot->plotPoint(100, 0).x, area.xMin + area.width() * 100 / 150, 1e-9);
    // The phases as a strip: one box each, with its name when it fits.
    auto* strip = dynamic_cast<engine::Group*>(plot->findByName("phaseStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->numChildren(), 4u);

    // Values past the range are drawn at its edge, not off the plot.
    PlotData wild = deviationData();
    wild.yMin = -5;
    wild.yMax = 5;
    plot->setData(wild);
    auto* line = dynamic_cast<engine::Line*>(plot->findByName("series1"));
    ASSERT_NE(line, nullptr);
    for (const auto& p : line->points()) {
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, plot->valueArea().height() + 1e-9);
    }

    // A range given with a margin (the progress's scores, -5 to 105) keeps its ticks on round values.
    PlotData scores;
    scores.xAxis = PlotData::XAxis::Count;
    scores.series = {{"Easy", kBlue, {{1, 0}, {2, 100}}}};
    scores.yMin = -5;
    scores.yMax = 105;
    plot->setData(scores);
    EXPECT_EQ(plot->yMin, -5);
    EXPECT_EQ(plot->yTickLabels.front(), "0");
    EXPECT_EQ(plot->yTickLabels.back(), "100");

    // A drill: counts on the x axis, a band from zero, two series and their legend.
    PlotData drill;
    drill.xAxis = PlotData::XAxis::Count;
    drill.unit = "s";
    drill.band = std::make_pair(0.0, 5.0);
    drill.series = {{"Time per answer", kBlue, {{1, 3}, {2, 12}, {3, 4}}},
                    {"Other", engine::Color::rgb(1, 0.5, 0), {{1, 2}, {3, 2}}}};
    plot->setData(drill);
    EXPECT_EQ(plot->yMin, 0);
    EXPECT_GE(plot->yMax, 12);
    EXPECT_EQ(plot->xTickLabels, (std::vector<std::string>{"1", "2", "3"}));
    auto state = plot->stateProvider();
    EXPECT_EQ(state["series"].size(), 2u);
    EXPECT_EQ(state["band"][1], 5);
}

TEST(TrackMap, FitsBothTracksNorthUpAtOneScale) {
    testing_support::TestApp app;
    auto map = TrackMap::create(300, 200);
    app.stage().insert(map);
    TrackData d;
    for (int i = 0; i <= 1000; ++i) d.flown.push_back({i * 30.0, -i * 10.0});  // east and north
    d.ideal = {{0, 0}, {30000, 0}};
    d.stations = {{TrackStation::Kind::VOR, {-6000, 2000}}};
    d.breakAt = engine::Point{15000, -5000};
    map->setData(d);
    // 36,000 ft wide in 300 - 2 x 26 units: the width decides the scale.
    EXPECT_NEAR(map->unitsPerFoot(), (300 - 2 * TrackMap::kMargin) / 36000.0, 1e-12);
    for (engine::Point p :
         {engine::Point{-6000, 2000}, engine::Point{30000, -10000}, engine::Point{30000, 0}}) {
        engine::Point q = map->toLocal(p);
        EXPECT_GE(q.x, TrackMap::kMargin - 1e-9);
        EXPECT_LE(q.x, 300 - TrackMap::kMargin + 1e-9);
        EXPECT_GE(q.y, 0);
        EXPECT_LE(q.y, 200);
    }
    EXPECT_LT(map->toLocal({0, -5000}).y, map->toLocal({0, 0}).y);  // north is up
    // Points closer than a unit on the map are merged; the ends stay.
    EXPECT_LT(map->drawnPoints(), 400u);
    EXPECT_GT(map->drawnPoints(), 100u);
    EXPECT_EQ(map->scaleText(), "1 NM");  // a mile is 41.9 units here
    EXPECT_NE(map->findByName("trackBreak"), nullptr);
}

TEST(Debrief, PlotAndMapOfAJudgedAttempt) {
    VORRadialJudge judge({90, 30, 210, false, 0});
    FlightLog log;
    auto fly = [&](int t0, int t1, double radial) {
        for (int t = t0; t <= t1 && !judge.done(); ++t) {
            const double r = engine::toRadians(radial + 0.5), d = 30000 + 200 * t;
            AircraftFix fix{
                {d * std::sin(r), -d * std::cos(r)}, std::nullopt, 90, 120, std::nullopt, std::nullopt};
            FlightSample s = makeSample(t, fix, {{0, 0}, 90, std::nullopt}, SampleFrame{{0, 0}, 1});
            judge.observe(s);
            log.add(s);
        }
    };
    fly(0, 19, 70);   // 20 off: intercepting
    fly(20, 39, 85);  // established
    fly(40, 59, 99);  // 9 off the other way: off course at 40
    fly(60, 200, 90);
    PlotData p = plotFor(judge);
    EXPECT_EQ(p.title, "Course deviation (º)");
    ASSERT_EQ(p.spans.size(), 4u);
    EXPECT_EQ(p.spans[1].label, "Established");
    EXPECT_EQ(p.spans[2].label, "Off course");
    EXPECT_EQ(p.spans[2].from, 40);
    EXPECT_EQ(p.spans[2].to, 60);
    ASSERT_TRUE(p.breakMark);
    EXPECT_EQ(p.breakMark->x, 40);
    EXPECT_EQ(p.breakMark->y, -9);
    EXPECT_EQ(p.breakMark->label, "Out of tolerance 0:40");
    EXPECT_EQ(*p.band, std::make_pair(-7.5, 7.5));

    ExerciseStart start = generateStart(ExerciseId::VORRadial, Level::Easy, 3);
    TrackData t = trackFor(start, log, judge);
    EXPECT_EQ(t.flown.size(), 141u);  // one a second, from 0 to 140 s (done)
    ASSERT_TRUE(t.breakAt);
    EXPECT_EQ(t.breakAt->x, log.positions()[40].x);
    EXPECT_EQ(t.stations.size(), 1u);
    EXPECT_EQ(t.ideal.size(), 2u);

    // The log keeps a place every quarter second, and the newest as the end.
    FlightLog dense;
    for (int i = 0; i <= 600; ++i) {
        FlightSample s;
        s.t = i / 60.0;
        s.position = {double(i), 0};
        dense.add(s);
    }
    EXPECT_LE(dense.positions().size(), 42u);
    EXPECT_EQ(dense.positions().back().x, 600);
    EXPECT_EQ(dense.positionAt(5.0)->x, 300);
}

struct Rgb {
    int r, g, b;
};
int countNear(const platform::Pixels& px, double ppu, engine::Bounds box, Rgb c) {
    int n = 0;
    for (int y = int(box.yMin * ppu); y < int(box.yMax * ppu); ++y)
        for (int x = int(box.xMin * ppu); x < int(box.xMax * ppu); ++x) {
            const uint8_t* p = &px.rgba[size_t(y * px.width + x) * 4];
            n += std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 30;
        }
    return n;
}

TEST(DebriefScreenshots, PlotAndMapAtDesktopAndPhoneSizes) {
    std::filesystem::create_directories(kOut);
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"1500x960", 1500, 960}, {"2532x1170", 2532, 1170}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        platform::HeadlessPlatform::Options o;
        o.pixelWidth = size.w;
        o.pixelHeight = size.h;
        testing_support::TestApp app(o);
        auto bg = engine::newRect(&app.stage(), 375, 240, 2000, 2000);
        bg->setFillColor(engine::Color::rgb(0.94, 0.95, 0.97));
        auto plot = DeviationPlot::create(440, 260);
        plot->x = 290;
        plot->y = 110;
        app.stage().insert(plot);
        plot->setData(deviationData());
        auto map = TrackMap::create(260, 260);
        map->x = 20;
        map->y = 110;
        app.stage().insert(map);
        TrackData t;
        for (int i = 0; i <= 200; ++i) t.flown.push_back({i * 150.0, 3000 * std::sin(i / 30.0)});
        t.ideal = {{0, 0}, {30000, 0}};
        t.stations = {{TrackStation::Kind::VOR, {-3000, 0}}};
        t.breakAt = t.flown[60];
        map->setData(t);
        app.wait(20);
        platform::Pixels px;
        ASSERT_TRUE(app.platform().render(app.runtime(), px));
        ASSERT_TRUE(engine::writePNG(kOut / (std::string("debrief_") + size.name + ".png"), px));

        const double ppu = engine::display().pixelsPerUnit;
        // Content to pixels, with the letterbox's offset.
        auto inPixels = [&](const engine::DisplayObject& o, engine::Bounds local) {
            engine::Point a = o.localToContent(local.xMin, local.yMin),
                          b = o.localToContent(local.xMax, local.yMax);
            const auto& d = engine::display();
            return engine::Bounds{a.x - d.screenOriginX, a.y - d.screenOriginY, b.x - d.screenOriginX,
                                  b.y - d.screenOriginY};
        };
        const engine::Bounds area = plot->plotArea();
        // The band's green between -7.5 and 7.5 early on (where the line is off it, at full scale).
        const double bandTop = plot->plotPoint(0, 7.5).y, bandBottom = plot->plotPoint(0, -7.5).y;
        EXPECT_GT(countNear(px, ppu,
                            inPixels(*plot, {area.xMin + 20, bandTop + 10, area.xMin + 60, bandBottom - 10}),
                            {216, 236, 219}),
                  100);
        // The line at 10 (full scale) during the first 40 s.
        const double y10 = plot->plotPoint(0, 10).y;
        EXPECT_GT(countNear(px, ppu, inPixels(*plot, {area.xMin + 10, y10 - 2, area.xMin + 60, y10 + 2}),
                            {26, 92, 204}),
                  20);
        // The break's red line at 1:40.
        const double xb = plot->plotPoint(100, 0).x;
        EXPECT_GT(countNear(px, ppu, inPixels(*plot, {xb - 2, area.yMax - 40, xb + 2, area.yMax - 5}),
                            {217, 31, 26}),
                  20);
        // The flown track's blue and the ideal track's green on the map.
        EXPECT_GT(countNear(px, ppu, inPixels(*map, map->localBounds()), {20, 61, 158}), 200);
        EXPECT_GT(countNear(px, ppu, inPixels(*map, map->localBounds()), {154, 204, 160}), 100);
    }
}

}  // namespace
