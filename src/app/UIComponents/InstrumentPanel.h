#pragma once
// Instrument panel: the dark strip at one side of a trainer that holds the instruments.
//
// Reads: the panel width and the compact choice from its owner, the visible screen height from the
// display.
// Shows: three equal slots stacked from top to bottom (a thin grey line between them); each instrument
// is centred in its slot and shrunk, keeping its proportions, when it does not fit (never enlarged).
// Not compact, the panel is 240 units taller than the visible screen, so the third slot lies below it.
// Arranged two over one (for larger instruments on a wide screen), slots 1 and 3 stand side by side in
// the upper half and slot 2 in the middle of the lower half.
#include <map>
#include <memory>

#include "engine/DisplayObject.h"

namespace app {

enum class PanelArrangement { Column, TwoOverOne };

class InstrumentPanel : public engine::Group {
   public:
    // The origin is the top-left corner; the owner places it at the top of the visible area.
    static std::shared_ptr<InstrumentPanel> create(double panelWidth, bool compact,
                                                   PanelArrangement arrangement = PanelArrangement::Column);

    // The largest an instrument is drawn in a panel of this size and arrangement (its room's smaller
    // side): what an owner compares to choose the arrangement.
    static double instrumentRoom(double panelWidth, double panelHeight, PanelArrangement arrangement);

    double panelWidth() const { return width_; }
    double panelHeight() const { return height_; }
    double slotHeight() const { return height_ / 3; }
    bool compact() const { return compact_; }

    double slotCenterY(int n) const;
    // The centre of slot n, from the panel's top-left corner.
    engine::Point slotCenter(int n) const;
    PanelArrangement arrangement() const { return arrangement_; }
    // Replaces (and destroys) whatever slot n held; the instrument is centred in the slot and shrunk to
    // fit the room (panel width - 4 by slot height - 10).
    void insertInstrument(const engine::DisplayObjectPtr& instrument, int n);
    // The instrument in slot n, or null.
    engine::DisplayObject* instrumentAt(int n) const;
    void drawSlotBoundaries();

    std::shared_ptr<engine::RectShape> bg;  // "bg"

   protected:
    InstrumentPanel() = default;

   private:
    void build();

    double width_ = 0, height_ = 0;
    bool compact_ = true;
    PanelArrangement arrangement_ = PanelArrangement::Column;
    std::map<int, engine::DisplayObjectPtr> slots_;
};

}  // namespace app
