/*
 * Builds the panel in two steps, construction and then build(), which adds the background, the
 * slot lines and a state provider. Slot geometry comes from width_, height_ and arrangement_, all
 * set before build() runs and left unchanged here afterwards. insertInstrument() uses that
 * geometry to shrink and centre an instrument, and slots_ records which instrument each slot
 * number holds. Slot numbers start at 1.
 */
#include "UIComponents/InstrumentPanel.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace app {

namespace {
// What a slot leaves around its instrument: 2 on each side, 5 above and below.
constexpr double kSideRoom = 4, kEndRoom = 10;
}  // namespace

std::shared_ptr<InstrumentPanel> InstrumentPanel::create(double panelWidth, bool compact,
                                                         PanelArrangement arrangement) {
    std::shared_ptr<InstrumentPanel> p(new InstrumentPanel());
    p->width_ = panelWidth;
    p->compact_ = compact;
    p->arrangement_ = arrangement;
    p->height_ = engine::display().actualContentHeight + (compact ? 0 : 240);
    p->build();
    return p;
}

void InstrumentPanel::build() {
    name = "InstrumentPanel";
    bg = engine::newRect(this, 0, 0, width_, height_);
    bg->name = "bg";
    bg->anchorX = 0;
    bg->anchorY = 0;
    bg->setFillColor(engine::Color::rgb(0.16, 0.16, 0.17));
    drawSlotBoundaries();

    // The provider is stored in the panel itself, so a strong pointer in it would keep the panel
    // alive for good.
    std::weak_ptr<InstrumentPanel> weak = sharedAs<InstrumentPanel>();
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        nlohmann::json slots = nlohmann::json::object();
        for (auto& [n, obj] : self->slots_) slots[std::to_string(n)] = obj->name;
        return nlohmann::json{
            {"panelWidth", self->width_},
            {"panelHeight", self->height_},
            {"compact", self->compact_},
            {"arrangement", self->arrangement_ == PanelArrangement::TwoOverOne ? "twoOverOne" : "column"},
            {"slotHeight", self->slotHeight()},
            {"slots", slots}};
    };
}

// A panel 400 by 900 gives min(396, 290) = 290 as a column and min(196, 440) = 196 two over one.
// The second case takes the half width of the upper slots, although slot 2 has the full width.
double InstrumentPanel::instrumentRoom(double w, double h, PanelArrangement a) {
    if (a == PanelArrangement::TwoOverOne) return std::min(w / 2 - kSideRoom, h / 2 - kEndRoom);
    return std::min(w - kSideRoom, h / 3 - kEndRoom);
}

double InstrumentPanel::slotCenterY(int n) const { return slotCenter(n).y; }

// n is not range-checked: two over one, a number other than 1 and 2 gets the upper right place. In
// a column 900 high, slot 2 is centred at 300 + 150 = 450.
engine::Point InstrumentPanel::slotCenter(int n) const {
    if (arrangement_ == PanelArrangement::TwoOverOne) {
        const double row = height_ / 2;
        if (n == 2) return {width_ / 2, row + row / 2};
        return {n == 1 ? width_ / 4 : width_ * 3 / 4, row / 2};
    }
    double s = slotHeight();
    return {width_ / 2, (n - 1) * s + s / 2};
}

void InstrumentPanel::drawSlotBoundaries() {
    auto boundary = [this](engine::Point a, engine::Point b) {
        auto line = engine::newLine(this, {a, b});
        line->name = "slotBoundary";
        line->setStrokeColor(engine::Color::rgb(0.45, 0.45, 0.47));
        line->setStrokeWidth(1);
    };
    if (arrangement_ == PanelArrangement::TwoOverOne) {
        const double row = height_ / 2;
        if (row <= 0) return;
        boundary({0, row}, {width_, row});
        boundary({width_ / 2, 0}, {width_ / 2, row});
        return;
    }
    double s = slotHeight();
    if (s <= 0) return;
    // A height of 900 gives lines at 300 and 600; i = 3 reaches the bottom edge and ends the loop.
    for (int i = 1; i * s < height_; ++i) boundary({0, i * s}, {width_, i * s});
}

engine::DisplayObject* InstrumentPanel::instrumentAt(int n) const {
    auto it = slots_.find(n);
    return it == slots_.end() ? nullptr : it->second.get();
}

void InstrumentPanel::insertInstrument(const engine::DisplayObjectPtr& instrument, int n) {
    if (!instrument) return;
    if (auto it = slots_.find(n); it != slots_.end()) {
        // Putting the same instrument into its own slot again must not remove it from the panel.
        if (it->second != instrument) it->second->removeSelf();
        slots_.erase(it);
    }
    // An instrument moved here from another slot leaves that slot empty.
    for (auto it = slots_.begin(); it != slots_.end();)
        it = it->second == instrument ? slots_.erase(it) : std::next(it);
    slots_[n] = instrument;
    insert(instrument);

    // Measure the instrument as drawn (its own box, or its children's for a group) at its present scale.
    engine::Bounds b = instrument->localBounds();
    // k is relative to the present scale. With a room of 296 by 290, an instrument measuring 400
    // by 350 gets min(0.74, 0.83) = 0.74.
    double w = b.width() * instrument->xScale, h = b.height() * instrument->yScale;
    const bool pair = arrangement_ == PanelArrangement::TwoOverOne;
    double roomW = (pair && n != 2 ? width_ / 2 : width_) - kSideRoom;
    double roomH = (pair ? height_ / 2 : slotHeight()) - kEndRoom;
    double k = 1;
    if (w > roomW) k = roomW / w;
    if (h > roomH) k = std::min(k, roomH / h);
    if (k != 1) instrument->scale(k, k);

    // Put the middle of its box on the slot's centre.
    double cx = b.empty() ? 0 : (b.xMin + b.xMax) / 2 * instrument->xScale;
    // The scale is read after the shrinking above, so the offset fits the final size. A box from
    // -10 to 50 at scale 0.5 has its middle at 10, so the origin goes 10 before the centre. An
    // empty box puts the origin itself there.
    double cy = b.empty() ? 0 : (b.yMin + b.yMax) / 2 * instrument->yScale;
    const engine::Point at = slotCenter(n);
    instrument->x = at.x - cx;
    instrument->y = at.y - cy;
}

}  // namespace app
