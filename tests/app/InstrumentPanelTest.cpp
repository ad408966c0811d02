// Instrument panel: slot geometry on a 480-high screen, shrink-to-fit, replacement.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "UIComponents/InstrumentPanel.h"

using app::InstrumentPanel;

namespace {

// Checks how an instrument panel 240 wide divides its height into three equal slots, shrinks and
// centres what goes into each, and keeps one instrument per slot. Each test sets up a headless
// app, builds the panel and feeds it plain rectangles from box, which have no parent until the
// panel takes them in.
std::shared_ptr<engine::RectShape> box(double w, double h) { return engine::newRect(nullptr, 0, 0, w, h); }

TEST(InstrumentPanelTest, CompactPanelShrinksWhatDoesNotFitAndCentresIt) {
    testing_support::TestApp app;  // 1500 x 960: the visible area is 480 high
    auto panel = InstrumentPanel::create(240, true);
    EXPECT_DOUBLE_EQ(panel->panelHeight(), 480);
    EXPECT_DOUBLE_EQ(panel->slotHeight(), 160);
    // The room is the slot less a margin, 160 - 10 = 150 high and 240 - 4 = 236 wide, and the
    // expected scale is the smallest of 1, 236 / w and 150 / h. For 400 x 400 that is min(0.59,
    // 0.375) = 0.375.
    struct Case {
        double w, h, k;
        int slot;
        const char* why;
    } cases[] = {
        {290, 290, 150.0 / 290, 1, "too high for the 150 of room: limited by height"},
        {200, 140, 1, 2, "fits: left at its size, never enlarged"},
        {300, 100, 236.0 / 300, 3, "wider than the 236 of room: limited by width"},
        {400, 400, 150.0 / 400, 2, "both too big: the stronger shrink wins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto inst = box(c.w, c.h);
        panel->insertInstrument(inst, c.slot);
        EXPECT_DOUBLE_EQ(inst->xScale, c.k);
        EXPECT_DOUBLE_EQ(inst->yScale, c.k);
        EXPECT_DOUBLE_EQ(inst->x, 120);
        // Slots count from 1, so slot 3 is centred at 2 * 160 + 80 = 400.
        EXPECT_DOUBLE_EQ(inst->y, (c.slot - 1) * 160 + 80);
        EXPECT_EQ(panel->instrumentAt(c.slot), inst.get());
    }
}

TEST(InstrumentPanelTest, TallPanelReachesBelowTheScreen) {
    testing_support::TestApp app;
    auto panel = InstrumentPanel::create(240, false);
    EXPECT_DOUBLE_EQ(panel->panelHeight(), 720);
    EXPECT_DOUBLE_EQ(panel->slotHeight(), 240);
    EXPECT_DOUBLE_EQ(panel->slotCenterY(3), 600);  // slot 3 spans 480..720, all below the visible area
    EXPECT_DOUBLE_EQ(panel->bg->height(), 720);
    int lines = 0;
    for (auto& ch : panel->children())
        if (ch->name == "slotBoundary") ++lines;
    EXPECT_EQ(lines, 2);  // between slots 1-2 and 2-3, none at the bottom edge
}

TEST(InstrumentPanelTest, InsertingIntoAnOccupiedSlotDestroysTheFormerInstrument) {
    testing_support::TestApp app;
    auto panel = InstrumentPanel::create(240, true);
    app.stage().insert(panel);
    auto first = box(100, 100);
    std::weak_ptr<engine::RectShape> weakFirst = first;
    panel->insertInstrument(first, 2);
    // The test gives up its own reference here; while it held one, the weak pointer could not
    // expire even if the panel had dropped the instrument.
    first.reset();
    auto second = box(120, 80);
    panel->insertInstrument(second, 2);
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(panel->instrumentAt(2), second.get());
    EXPECT_EQ(second->parent(), panel.get());
    // Moving an instrument to another slot empties the first.
    panel->insertInstrument(second, 3);
    EXPECT_EQ(panel->instrumentAt(2), nullptr);
    EXPECT_EQ(panel->instrumentAt(3), second.get());
    EXPECT_DOUBLE_EQ(second->y, 400);
}

}  // namespace
