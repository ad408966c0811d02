/*
 * Builds a strip of flight readouts on light plates, with a tappable wind box, and keeps its
 * values, colours and visibility up to date. Building creates the texts first, measures sample
 * strings to place them, lays the plates beneath, and finally writes the starting values through
 * the same setters that callers use later. Those setters change text or colour but not positions,
 * so a value wider than its sample would run into its neighbour. Showing and hiding goes through
 * one fade helper, while a separate flag decides whether the wind box accepts taps, because a
 * fading box stays visible until its transition ends.
 */
#include "UIComponents/InfoLabelsPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "globals.h"

namespace app {

namespace {

const engine::Color kCaptionColor = engine::Color::rgb(0, 0, 0);
const engine::Color kValueColor = engine::Color::rgb(0, 0.4, 0);
const engine::Color kChangingColor = engine::Color::rgb(0.72, 0, 0);
// The readouts stand on light plates, so that they read as well over the ILS trainer's orange ground
// and its sky as over the map: dark text on them keeps a contrast of at least 4.5:1 whatever lies
// beneath.
const engine::Color kPlateColor = engine::Color::rgb(0.97, 0.97, 0.95, 0.88);
constexpr double kPlatePad = 2.5;  // half the gap between neighbouring readouts: plates meet there
constexpr double kPlateRadius = 5;

// Sample texts that fix the layout: the widest values each readout is expected to show.
const char* kDistanceSample = "12.5 NM";
// The minus sign and the trailing space widen the slot reserved for TAS and GS beyond a plain
// three-digit speed.
const char* kSpeedSample = "-120 kt ";
const std::string kWindSample = std::string("120") + kDeg + "/100 kt";

// Must use the same font and size as newReadout() and the wind label, or the reserved widths would
// not match the drawn text.
double textWidth(const std::string& text) {
    return engine::measureText("system", InfoLabelsPanel::kTextSize, text).width;
}

void fade(const engine::DisplayObjectPtr& obj, bool show, bool animated) {
    // An unfinished fade-out has to go first: its onComplete could otherwise hide an object that
    // has since been asked to show.
    engine::rt().cancelTransitionsOf(obj.get());
    if (!animated) {
        obj->alpha = show ? 1 : 0;
        obj->isVisible = show;
        return;
    }
    engine::TransitionParams p;
    p.time = InfoLabelsPanel::kFadeMs;
    p.easing = engine::Easing::OutExpo;
    if (show) {
        // Only a hidden object starts from alpha 0. One caught halfway through a fade-out is still
        // visible and brightens from its present alpha, without a jump.
        if (!obj->isVisible) {
            obj->alpha = 0;
            obj->isVisible = true;
        }
        p.alpha = 1;
    } else {
        p.alpha = 0;
        // The object stays visible until the fade ends, and the callback holds it weakly so that
        // it does not prolong its life.
        std::weak_ptr<engine::DisplayObject> weak = obj;
        p.onComplete = [weak]() {
            if (auto o = weak.lock()) o->isVisible = false;
        };
    }
    engine::to(obj, std::move(p));
}

}  // namespace

std::shared_ptr<WindBox> WindBox::create(double width, double textSize) {
    std::shared_ptr<WindBox> w(new WindBox());
    w->name = "windBox";
    w->box = engine::newRoundedRect(w.get(), 0, 0, width, 20, 8);
    w->box->name = "windBoxFrame";
    w->box->setFillColor(engine::Color::rgb(1, 1, 1, 0.2));
    w->box->setStrokeWidth(1);
    w->label = engine::newText(w.get(), "", 0, 0, "system", textSize);
    w->label->name = "windText";
    return w;
}

void WindBox::setText(const std::string& text) { label->setText(text); }

void WindBox::setTextColor(double r, double g, double b) {
    auto c = engine::Color::rgb(r, g, b);
    label->setColor(c);
    box->setStrokeColor(c);
}

std::shared_ptr<InfoLabelsPanel> InfoLabelsPanel::create(Options options) {
    std::shared_ptr<InfoLabelsPanel> p(new InfoLabelsPanel());
    p->options_ = std::move(options);
    // Building waits until the shared_ptr owns the panel, because build() obtains a weak pointer
    // to it through sharedAs().
    p->build();
    return p;
}

std::shared_ptr<engine::Text> InfoLabelsPanel::newReadout(const std::string& text, const std::string& objName,
                                                          bool isValue) {
    auto t = engine::newText(this, text, 0, 0, "system", kTextSize);
    t->name = objName;
    t->anchorX = 0;  // left-aligned at its x, centred on its row
    t->anchorY = 0.5;
    t->setColor(isValue ? kValueColor : kCaptionColor);
    return t;
}

void InfoLabelsPanel::build() {
    name = "InfoLabelsPanel";
    nav1Caption = newReadout(options_.nav1LabelTxt + " ", "nav1Caption", false);
    nav1Value = newReadout(kDistanceSample, "nav1Value", true);
    nav2Caption = newReadout("NAV2: ", "nav2Caption", false);
    nav2Value = newReadout(kDistanceSample, "nav2Value", true);
    TASCaption = newReadout("TAS: ", "TASCaption", false);
    TASValue = newReadout(kSpeedSample, "TASValue", true);
    GSCaption = newReadout("GS: ", "GSCaption", false);
    GSValue = newReadout(kSpeedSample, "GSValue", true);
    windCaption = newReadout("Wind: ", "windCaption", false);
    // The 10 extra units leave about 5 on each side of the widest expected wind text.
    windBox = insert(WindBox::create(textWidth(kWindSample) + 10, kTextSize));
    windBox->setTextColor(kValueColor.r, kValueColor.g, kValueColor.b);

    // Layout from the sample texts, fixed from now on.
    const double nav1W = textWidth(nav1Caption->text());
    const double distW = textWidth(kDistanceSample);
    const double speedW = textWidth(kSpeedSample);
    const double gap = 5;
    nav1Value->x = nav1W;
    // Without NAV2 the second row collapses onto the first, so TAS, GS and wind stand beside NAV1
    // on a single line.
    const double row2 = options_.showNav2 ? nav2Caption->height() : 0;
    for (auto& t : {nav2Caption, nav2Value, TASCaption, TASValue, GSCaption, GSValue, windCaption})
        t->y = row2;
    windBox->y = row2;
    nav2Value->x = nav1W;
    // x runs from left to right, adding each width and a gap after each value. With a caption 50
    // wide and a distance 60 wide, the TAS caption starts at 50 + 60 + 5 = 115.
    double x = nav1W + distW + gap;
    TASCaption->x = x;
    x += textWidth(TASCaption->text());
    TASValue->x = x;
    x += speedW + gap;
    GSCaption->x = x;
    x += textWidth(GSCaption->text());
    GSValue->x = x;
    x += speedW + gap;
    windCaption->x = x;
    x += textWidth(windCaption->text());
    // The box is positioned by its centre, unlike the left-anchored texts, hence the half width.
    windBox->x = x + windBox->box->width() / 2;

    nav2Caption->isVisible = options_.showNav2;
    nav2Value->isVisible = options_.showNav2;

    // The plates, beneath everything: one under the distances, one under TAS and GS, one under the
    // wind (each shown and hidden with what it carries).
    const double rowH = std::max(nav1Caption->height(), windBox->box->height()) + 2;
    auto plate = [&](const char* id, double x0, double x1, double y0, double y1) {
        auto r = engine::newRoundedRect(this, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0, kPlateRadius);
        r->name = id;
        r->setFillColor(kPlateColor);
        toBack(r.get());
        return r;
    };
    // Each boundary falls in the middle of the 5-unit gap: with the TAS caption at 115, the first
    // two plates meet at 112.5.
    const double statsLeft = TASCaption->x - kPlatePad, windLeft = windCaption->x - kPlatePad;
    // Spans both rows, from half a row above the first to half a row below the second; the other
    // two plates cover the second row only.
    distancePlate = plate("distancePlate", -kPlatePad, statsLeft, -rowH / 2, row2 + rowH / 2);
    statsPlate = plate("statsPlate", statsLeft, windLeft, row2 - rowH / 2, row2 + rowH / 2);
    windPlate = plate("windPlate", windLeft, windBox->x + windBox->box->width() / 2 + kPlatePad,
                      row2 - rowH / 2, row2 + rowH / 2);

    windBoxShown_ = windBox->isVisible;
    fitForFinger(*windBox);
    // The tap listener and the state provider are stored within the panel's own tree, so a strong
    // pointer in them would keep the panel alive forever.
    std::weak_ptr<InfoLabelsPanel> weak = sharedAs<InfoLabelsPanel>();
    windBox->addTapListener([weak](const engine::TapEvent& e) {
        auto self = weak.lock();
        // A box that is fading out is already hidden as far as the user is concerned.
        if (!self || !self->windBoxShown_ || !self->options_.onWindLabelTap) return false;
        auto callback = self->options_.onWindLabelTap;  // the callback may discard the panel
        return callback(e);
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self) return nlohmann::json::object();
        return nlohmann::json{{"DME1", self->nav1Value->text()},
                              {"DME2", self->nav2Value->text()},
                              {"TAS", self->TASValue->text()},
                              {"GS", self->GSValue->text()},
                              {"wind", self->windBox->text()},
                              {"showNav2", self->options_.showNav2},
                              {"TASBeingChanged", self->TASValue->color() == kChangingColor}};
    };

    setTAS(options_.TAS);
    // The options carry no ground speed, so GS starts equal to the airspeed until setGS() is
    // called.
    setGS(options_.TAS);
    setWind(options_.wind);
    setDME(1, options_.DME1);
    setDME(2, options_.DME2);
}

void InfoLabelsPanel::setTAS(double knots) {
    TASValue->setText(formatNumber(roundAndTrunc(knots, 0)) + " kt");
}

void InfoLabelsPanel::setGS(double knots) { GSValue->setText(formatNumber(roundAndTrunc(knots, 0)) + " kt"); }

// Both numbers are floored, not rounded as the speeds are: a direction of 359.7 stays 359 instead
// of becoming 360, and 15.8 kt reads 15.
void InfoLabelsPanel::setWind(double direction, double speed) {
    windBox->setText(format3DigitDegrees(std::floor(direction)) + kDeg + "/" +
                     formatNumber(std::floor(speed)) + " kt");
}

void InfoLabelsPanel::setWind(const std::optional<WindValue>& wind) {
    if (wind)
        setWind(wind->direction, wind->speed);
    else
        setWind(0.0, 0.0);
}

void InfoLabelsPanel::setDME(int n, double miles) {
    const double tenths = roundAndTrunc(miles, 1);
    std::string text = formatNumber(tenths);
    // Tested on the formatted text after rounding: with DMETenths set, 12 becomes "12.0", while
    // 15.5 already has its point and is left alone.
    if (options_.DMETenths && text.find('.') == std::string::npos) text += ".0";
    (n == 1 ? nav1Value : nav2Value)->setText(text + " NM");
}

void InfoLabelsPanel::isBeingChanged(const std::string& what, bool changing) {
    // Any other name is ignored. The colour is the only record of this state, and the state
    // provider reads it back, so the two colours must stay different.
    if (what == "TAS") TASValue->setColor(changing ? kChangingColor : kValueColor);
}

void InfoLabelsPanel::showFlightStats(bool show, bool animated, bool windShown) {
    for (auto& t : {TASCaption, TASValue, GSCaption, GSValue}) fade(t, show, animated);
    fade(statsPlate, show, animated);
    // The wind needs both flags, so hiding the stats hides it too, whatever windShown says. The
    // distance readouts are not touched here.
    const bool wind = show && windShown;
    fade(windPlate, wind, animated);
    fade(windCaption, wind, animated);
    fade(windBox, wind, animated);
    // Set at once, even when animated, so taps stop at the start of a fade-out and not 300 ms
    // later.
    windBoxShown_ = wind;
}

}  // namespace app
