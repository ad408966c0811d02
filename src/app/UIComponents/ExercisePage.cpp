/*
 * Builds the common parts of the exercise pages inside the caller's group, along with the page's
 * key handling and a row of choices. newExercisePage comes first: the PageArea it returns carries
 * the visible screen from which newBandButton takes its height in the band. Both kinds of button
 * are made in newPageButton. PageKeys and ChoiceRow keep state of their own; in ChoiceRow a tap
 * goes through choose and paint before the owner's callback runs.
 */
#include "UIComponents/ExercisePage.h"

#include <algorithm>

#include "globals.h"

namespace app {

using engine::Color;

namespace {
const Color kChoiceOff = Color::rgb(0.97, 0.98, 0.99);
const Color kChoiceEdge = Color::rgb(0.62, 0.66, 0.74);
constexpr double kChoiceGap = 4, kChoicePad = 16, kChoiceFont = 16;
}  // namespace

PageArea newExercisePage(engine::Group& view, const std::string& title, std::function<void()> onBack) {
    PageArea a;
    a.screen = visibleScreen();
    const VisibleScreen& s = a.screen;
    const VisibleScreen full = fullScreen();
    // The paper and the band reach under the notch; what is on them stays in the visible screen.
    auto paper = engine::newRect(&view, full.left - 1, full.top - 1, full.width + 2, full.height + 2);
    paper->anchorX = paper->anchorY = 0;
    paper->name = "page";
    paper->setFillColor(page::kPaper);
    // The band starts one unit above the full screen and its height adds that unit back. With the
    // visible top 30 below the full top, the height is 30 + 56 + 1 = 87 and the band ends 56 below
    // the visible top.
    auto band = engine::newRect(&view, full.left - 1, full.top - 1, full.width + 2,
                                s.top - full.top + page::kBandHeight + 1);
    band->anchorX = band->anchorY = 0;
    band->name = "titleBand";
    band->setFillColor(page::kBand);
    auto t = engine::newText(&view, title, s.centerX, s.top + page::kBandHeight / 2, "systemBold", 24);
    t->name = "title";
    t->setColor(Color::rgb(1, 1, 1));
    newGreyBackButton(&view, s.left + page::kMargin + 40, s.top + page::kBandHeight / 2, std::move(onBack));
    a.left = s.left + page::kMargin;
    a.right = s.right() - page::kMargin;
    a.top = s.top + page::kBandHeight + 10;
    a.bottom = s.bottom() - 10;
    return a;
}

engine::widgets::PushButtonPtr newBandButton(engine::Group& view, const PageArea& area, double right,
                                             const std::string& id, const std::string& label, double width,
                                             std::function<void()> action) {
    // The button is placed by its centre, so half the width comes off the right edge: right 400
    // and width 90 give x = 355. A height of 44 leaves 6 units of the band above and below.
    return newPageButton(view, right - width / 2, area.screen.top + page::kBandHeight / 2, id, label, width,
                         false, std::move(action), 44);
}

engine::widgets::PushButtonPtr newPageButton(engine::Group& view, double x, double y, const std::string& id,
                                             const std::string& label, double width, bool grey,
                                             std::function<void()> action, double height) {
    engine::widgets::ButtonOptions o;
    o.id = id;
    o.label = label;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    o.fontSize = 20;
    o.look = grey ? engine::widgets::ButtonLook::Grey : engine::widgets::ButtonLook::Blue;
    // An empty action is allowed; the release counts as handled either way.
    o.onRelease = [fn = std::move(action)](const engine::widgets::ButtonEvent&) {
        if (fn) fn();
        return true;
    };
    auto button = engine::widgets::newButton(&view, std::move(o));
    // A finger's square however low the button is drawn.
    fitForFinger(*button);
    return button;
}

std::shared_ptr<engine::RoundedRect> newCard(engine::Group& parent, double x, double y, double w, double h) {
    auto c = engine::newRoundedRect(&parent, x, y, w, h, 8);
    c->anchorX = c->anchorY = 0;
    c->setFillColor(page::kCard);
    c->setStrokeColor(page::kCardEdge);
    c->setStrokeWidth(1);
    return c;
}

engine::TextPtr newPageText(engine::Group& parent, const std::string& text, double x, double y, double size,
                            Color colour, bool bold, double width) {
    auto t = engine::newText(&parent, text, x, y, bold ? "systemBold" : "system", size);
    t->anchorX = t->anchorY = 0;
    t->setColor(colour);
    if (width > 0) t->setBoxWidth(width);
    return t;
}

// ---------------------------------------------------------------------------------------------------

void PageKeys::start(std::function<void()> onBack) {
    // desktop_ holds a single id, so an earlier listener has to go before a second start
    // overwrites it.
    stop();
    if (!engine::Runtime::hasCurrent()) return;
    device_.start([onBack](const std::string& key) {
        if (key == "back" && onBack) onBack();
    });
    if (isAndroid()) return;
    token_ = std::make_shared<int>(0);
    // Kept for stop, so that the removal is asked of the runtime that took the listener and not of
    // whichever is current by then.
    runtime_ = &engine::rt();
    desktop_ = runtime_->addKeyListener(
        [onBack](const engine::KeyEvent& e) {
            // Escape is reported as handled in every phase but runs onBack on Up alone, so a press
            // and its release go back once. Other keys are passed on.
            if (e.keyName != "escape") return false;
            if (e.phase == engine::KeyPhase::Up && onBack) onBack();
            return true;
        },
        token_);
}

void PageKeys::stop() {
    device_.stop();
    // Needs runtime_, so it comes before the reset below. The pointer is null here when no Escape
    // listener was added, as on Android or before the first start.
    removeListeners(runtime_, {&desktop_});
    token_.reset();
    runtime_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------

std::shared_ptr<ChoiceRow> ChoiceRow::create(std::vector<Choice> choices, size_t chosen,
                                             std::function<void(size_t)> onChange) {
    std::shared_ptr<ChoiceRow> row(new ChoiceRow());
    row->choices_ = std::move(choices);
    // An index past the end falls back to the last choice: 7 in a row of three gives 2. An empty
    // row gets 0, because size() - 1 would wrap round to a huge number.
    row->chosen_ = std::min(chosen, row->choices_.empty() ? 0 : row->choices_.size() - 1);
    row->onChange_ = std::move(onChange);
    double x = 0;
    // The row itself holds the callbacks below, so a shared pointer in them would keep it alive
    // for good.
    std::weak_ptr<ChoiceRow> weak = row;
    for (size_t i = 0; i < row->choices_.size(); ++i) {
        // A label 30 wide asks for 30 + 2 * 16 = 62 and gets the minimum of 70; one 60 wide gets
        // 92.
        const double w =
            std::max(kMinWidth, engine::measureText("systemBold", kChoiceFont, row->choices_[i].label).width +
                                    2 * kChoicePad);
        // The label lies on the face; a tap on either reaches the choice's group.
        auto choice = engine::newGroup(row.get());
        choice->name = row->choices_[i].id;
        auto face = engine::newRoundedRect(choice.get(), x, 0, w, kHeight, 6);
        face->anchorX = face->anchorY = 0;
        face->setStrokeWidth(1.5);
        choice->addTapListener([weak, i](const engine::TapEvent&) {
            if (auto self = weak.lock()) {
                // Compared before choose overwrites chosen_. The owner is told last, when the row
                // already shows the new choice, and hears nothing of a tap on the choice that is
                // on.
                const bool changed = self->chosen_ != i;
                self->choose(i);
                if (changed && self->onChange_) self->onChange_(i);
            }
            return true;
        });
        auto label = engine::newText(choice.get(), row->choices_[i].label, x + w / 2, kHeight / 2,
                                     "systemBold", kChoiceFont);
        row->faces_.push_back(face);
        row->labels_.push_back(label);
        x += w + kChoiceGap;
    }
    // The loop leaves a gap after the last choice, which is taken off here: widths 70 and 92 give
    // x = 170 and a row of 166. With no choices, max turns -4 into 0.
    row->width_ = std::max(0.0, x - kChoiceGap);
    row->stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self || self->choices_.empty()) return nlohmann::json::object();
        return nlohmann::json{{"chosen", self->choices_[self->chosen_].id}};
    };
    row->paint();
    return row;
}

// Does not call onChange_, so an owner can set the row without being called back. An index out of
// range is ignored, which keeps chosen_ valid for the lookup in stateProvider.
void ChoiceRow::choose(size_t index) {
    if (index >= choices_.size()) return;
    chosen_ = index;
    paint();
}

// Repaints every choice, so the one just turned off needs no separate handling. create fills
// faces_ and labels_ in step, so one index serves both.
void ChoiceRow::paint() {
    for (size_t i = 0; i < faces_.size(); ++i) {
        const bool on = i == chosen_;
        faces_[i]->setFillColor(on ? engine::widgets::blueButtonFill() : kChoiceOff);
        faces_[i]->setStrokeColor(on ? engine::widgets::blueButtonFill() : kChoiceEdge);
        labels_[i]->setColor(on ? Color::rgb(1, 1, 1) : page::kInk);
    }
}

}  // namespace app
