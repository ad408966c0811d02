/*
 * Builds the card in one pass: a running y moves down through title, text lines and button row,
 * each text's measured height placing what follows. Only then is the card's height known, so the
 * background is made last. Nothing is laid out again afterwards.
 */
#include "UIComponents/PromptCard.h"

#include <algorithm>

#include "UIComponents/ExercisePage.h"
#include "engine/widgets/PushButton.h"

namespace app {

namespace {
constexpr double kPad = 16, kTitleFont = 18, kLineFont = 14, kLineGap = 6, kButtonH = 46, kButtonGap = 12;
}

std::shared_ptr<PromptCard> PromptCard::create(PromptCardOptions options) {
    std::shared_ptr<PromptCard> c(new PromptCard());
    c->build(std::move(options));
    return c;
}

void PromptCard::build(PromptCardOptions o) {
    name = "PromptCard";
    w_ = o.width;
    const double inner = w_ - 2 * kPad;
    // Laid out from the top, then centred on the origin once the height is known.
    auto content = engine::newGroup(this);
    double y = kPad;
    auto title = newPageText(*content, o.title, kPad, y, kTitleFont, page::kInk, true, inner);
    title->name = "promptTitle";
    y += title->height() + kLineGap + 2;
    int n = 0;
    for (const auto& line : o.lines) {
        auto t = newPageText(*content, line, kPad, y, kLineFont, page::kMuted, false, inner);
        t->name = "promptLine" + std::to_string(++n);
        y += t->height() + kLineGap;
    }
    y += 6;
    double bw = 0;
    std::vector<double> widths;
    for (const auto& b : o.buttons) {
        // The label's width plus 32, but at least 96: a label 50 wide gets 96, one 100 wide gets
        // 132.
        widths.push_back(std::max(96.0, engine::measureText("system", 20, b.label).width + 32));
        bw += widths.back();
    }
    // One gap fewer than buttons; the max keeps the unsigned subtraction from wrapping when there
    // are none.
    bw += kButtonGap * double(std::max<size_t>(1, o.buttons.size()) - 1);
    // Centres the row: two 96-wide buttons take 204, so in a 340 card it starts at 68.
    double x = (w_ - bw) / 2;
    for (size_t i = 0; i < o.buttons.size(); ++i) {
        newPageButton(*content, x + widths[i] / 2, y + kButtonH / 2, o.buttons[i].id, o.buttons[i].label,
                      widths[i], i > 0, o.buttons[i].action);
        x += widths[i] + kButtonGap;
    }
    h_ = y + kButtonH + kPad;
    auto card = engine::newRoundedRect(this, 0, 0, w_, h_, 10);
    card->name = "promptBackground";
    card->setFillColor(engine::Color::rgb(1, 1, 1, 0.97));
    card->setStrokeColor(page::kCardEdge);
    card->setStrokeWidth(1);
    // The card's own touches stay on it (the map below does not pan).
    card->addTouchListener([](const engine::TouchEvent&) { return true; });
    // Created after the content, the background would otherwise cover the text and buttons.
    toBack(card.get());
    content->x = -w_ / 2;
    content->y = -h_ / 2;
}

}  // namespace app
