/*
 * Shows a running exercise on a strip: task, clock, phase and, when there is one, a hint below,
 * with two buttons at the right that call the functions given in the options. build lays out the
 * fixed parts once. After that show supplies new texts, fits the phase into the room beside the
 * buttons and ends with fit, which stretches the background to the height hudHeight works out from
 * the hint.
 */
#include "UIComponents/ExerciseHud.h"

#include <algorithm>

#include "globals.h"

namespace app {

using engine::Color;

namespace {
const Color kBackground = Color::rgb(0.07, 0.09, 0.13, 0.86);
const Color kCue = Color::rgb(1.0, 0.84, 0.36);
const Color kStopFill = Color::rgb(0.76, 0.20, 0.16);
const Color kStopFillOver = Color::rgb(0.88, 0.36, 0.30, 0.7);
constexpr double kPad = 10, kButtonH = 40, kBriefW = 40, kStopW = 62, kGap = 6;
constexpr double kCueFont = 14, kCueLine = 18, kPhaseFont = 14, kPhaseFontMin = 11;
}  // namespace

std::shared_ptr<ExerciseHud> ExerciseHud::create(ExerciseHudOptions options) {
    std::shared_ptr<ExerciseHud> hud(new ExerciseHud());
    // build calls shared_from_this, which needs a shared pointer already owning the object, so it
    // cannot run in the constructor.
    hud->build(std::move(options));
    return hud;
}

void ExerciseHud::build(ExerciseHudOptions o) {
    name = "ExerciseHud";
    width_ = o.width;
    bg_ = engine::newRoundedRect(this, 0, 0, width_, kBaseHeight, 8);
    bg_->anchorX = bg_->anchorY = 0;
    bg_->setFillColor(kBackground);
    bg_->name = "hudBackground";
    // A touch on the strip stays on it: it never reaches the map below.
    bg_->addTouchListener([](const engine::TouchEvent&) { return true; });

    // What the buttons leave: a width of 320 less 20 of padding, 40 and 62 for the buttons and 12
    // of gaps gives 186.
    const double textWidth = width_ - 2 * kPad - kBriefW - kStopW - 2 * kGap;
    task = engine::newText(this, o.task, kPad, 9, "systemBold", 12);
    task->anchorX = task->anchorY = 0;
    task->setColor(Color::rgb(1, 1, 1));
    task->name = "exerciseTask";
    // Shortened to its room rather than run under the buttons.
    std::string t = o.task;
    while (t.size() > 4 && engine::measureText("systemBold", 12, t).width > textWidth) {
        t.pop_back();
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        task->setText(t + "...");
    }
    clock = engine::newText(this, "0:00", kPad, 31, "systemBold", 17);
    clock->anchorX = clock->anchorY = 0;
    clock->setColor(Color::rgb(1, 1, 1));
    clock->name = "exerciseClock";
    phase = engine::newText(this, "", kPad + 54, 33, "system", kPhaseFont);
    phase->anchorX = phase->anchorY = 0;
    phase->name = "exercisePhase";
    cue = engine::newText(this, "", kPad, kBaseHeight - 2, "system", kCueFont);
    cue->anchorX = cue->anchorY = 0;
    cue->setBoxWidth(width_ - 2 * kPad);
    cue->setColor(kCue);
    cue->name = "exerciseHint";
    cue->isVisible = false;

    engine::widgets::ButtonOptions b;
    b.id = "exerciseBriefBtn";
    b.label = "?";
    b.width = kBriefW;
    b.height = kButtonH;
    b.fontSize = 22;
    b.look = engine::widgets::ButtonLook::Grey;
    // x is the button's centre. At width 320 this is 222, so the button spans 202 to 242 and
    // leaves the gap of 6 before "Stop", which spans 248 to 310.
    b.x = width_ - kPad - kStopW - kGap - kBriefW / 2;
    b.y = kBaseHeight / 2;
    b.onRelease = [fn = o.onBrief](const engine::widgets::ButtonEvent&) {
        if (fn) fn();
        return true;
    };
    briefBtn = engine::widgets::newButton(this, b);

    engine::widgets::ButtonOptions s;
    s.id = "exerciseStopBtn";
    s.label = "Stop";
    s.width = kStopW;
    s.height = kButtonH;
    s.fontSize = 18;
    s.fillColor = kStopFill;
    s.fillColorOver = kStopFillOver;
    s.x = width_ - kPad - kStopW / 2;
    s.y = kBaseHeight / 2;
    s.onRelease = [fn = o.onStop](const engine::widgets::ButtonEvent&) {
        if (fn) fn();
        return true;
    };
    stopBtn = engine::widgets::newButton(this, s);
    // Both take a finger's square.
    fitForFinger(*briefBtn, 1);  // grown to the left only, clear of "Stop" at its right
    fitForFinger(*stopBtn);

    // Weak, because the hud itself holds the provider and a shared pointer would keep it from ever
    // being freed.
    std::weak_ptr<ExerciseHud> weak = std::static_pointer_cast<ExerciseHud>(shared_from_this());
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"clock", self->clock->text()},
                              {"phase", self->phase->text()},
                              {"hint", self->cue->isVisible ? self->cue->text() : ""},
                              {"stopEnabled", self->stopBtn->isEnabled()}};
    };
}

double ExerciseHud::hudHeight() const {
    if (!cue || !cue->isVisible) return kBaseHeight;
    // A hint of two lines adds 2 x 18 + 4 = 40.
    return kBaseHeight + double(cue->lines().size()) * kCueLine + 4;
}

void ExerciseHud::show(const std::string& clockText, const std::string& phaseText, Color phaseColour,
                       const std::optional<std::string>& cueText) {
    clock->setText(clockText);
    phase->setColor(phaseColour);
    // Depends on the clock's new width, so the clock text is set first. Up to a clock width of 38
    // the phase stays at 58 and does not shift as the digits change.
    phase->x = kPad + std::max(48.0, clock->width() + 10);
    // Smaller, then shortened, rather than run under the buttons.
    const double room = width_ - kPad - kBriefW - kStopW - 2 * kGap - phase->x;
    double size = kPhaseFont;
    while (size > kPhaseFontMin && engine::measureText("system", size, phaseText).width > room) size -= 1;
    phase->setFontSize(size);
    // Moved down by half the size lost, 1.5 at size 11, to keep the smaller text level.
    phase->y = 33 + (kPhaseFont - size) / 2;
    std::string t = phaseText;
    phase->setText(t);
    // The width is read after each setText, so the dots count too; the loop gives up once four
    // bytes or fewer remain.
    while (t.size() > 4 && phase->width() > room) {
        t.pop_back();
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        phase->setText(t + "...");
    }
    cue->isVisible = cueText.has_value();
    if (cueText) cue->setText(*cueText);
    // Comes after the cue is set, since the height depends on its visibility and line count.
    fit();
}

void ExerciseHud::setStopEnabled(bool on) { stopBtn->setEnabled(on); }

void ExerciseHud::fit() {
    const double h = hudHeight();
    if (bg_->height() != h) bg_->setSize(width_, h);
}

}  // namespace app
