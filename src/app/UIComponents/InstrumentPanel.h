#pragma once
// Instrument panel: the dark strip at one side of a trainer that holds the instruments.
//
// Reads: the panel width and the compact choice from its owner, the visible screen height from the
// display.
// Shows: three equal slots stacked from top to bottom (a thin grey line between them); each instrument
// is centred in its slot and shrunk, keeping its proportions, when it does not fit (never enlarged).
// Not compact, the panel is 240 units taller than the visible screen, so the third slot lies below it.
#include <map>
#include <memory>

#include "engine/DisplayObject.h"

namespace app {

class InstrumentPanel : public engine::Group {
   public:
    // The origin is the top-left corner; the owner places it at the top of the visible area.
    static std::shared_ptr<InstrumentPanel> create(double panelWidth, bool compact);

    double panelWidth() const { return width_; }
    double panelHeight() const { return height_; }
    double slotHeight() const { return height_ / 3; }
    bool compact() const { return compact_; }

    double slotCenterY(int n) const;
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
    std::map<int, engine::DisplayObjectPtr> slots_;
};

}  // namespace app
