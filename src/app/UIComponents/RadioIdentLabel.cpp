/*
 * Keeps a box and two texts in step with an optional station identity. create() hands the new
 * object to a shared_ptr before build(), which takes weak references to it for the tap listener
 * and the state provider. setIdentity() stores the identity and, when the shown station changed,
 * rewrites the texts and calls layOut(), which sizes the box round them. A tap and the state
 * provider read the stored identity when they run, so neither needs renewing when it changes.
 */
#include "UIComponents/RadioIdentLabel.h"

#include <algorithm>

#include "libs/sounds.h"

namespace app {

std::shared_ptr<RadioIdentLabel> RadioIdentLabel::create(Style style) {
    std::shared_ptr<RadioIdentLabel> l(new RadioIdentLabel());
    l->style_ = style;
    l->build();
    return l;
}

void RadioIdentLabel::build() {
    name = "radioIdent";
    box = engine::newRoundedRect(this, 0, 0, 10, 10, 4);
    box->name = "identBox";
    box->anchorX = 0;
    box->setFillColor(style_.boxFill.value_or(engine::Color::rgb(0, 0, 0, 0)));
    if (style_.boxStroke) {
        box->setStrokeColor(*style_.boxStroke);
        box->setStrokeWidth(1);
    }
    // The box takes the taps even where it is drawn clear.
    box->isHitTestable = true;
    identText = engine::newText(this, "", 0, 0, "systemBold", style_.identSize);
    identText->name = "identText";
    identText->setColor(style_.identColor);
    identText->anchorX = 0;
    frequencyText = engine::newText(this, "", 0, 0, "system", style_.frequencySize);
    frequencyText->name = "frequencyText";
    frequencyText->setColor(style_.frequencyColor);
    frequencyText->anchorX = 0;

    // The label itself stores the two callbacks below; a shared pointer in them would keep it
    // alive for good.
    std::weak_ptr<RadioIdentLabel> weak = sharedAs<RadioIdentLabel>();
    // On the label itself, so that a tap on a text reaches it before anything the label stands on.
    addTapListener([weak](const engine::TapEvent&) {
        auto self = weak.lock();
        if (!self || !self->identity_) return false;
        self->keyIdent();
        return true;
    });
    stateProvider = [weak]() {
        auto self = weak.lock();
        if (!self || !self->identity_) return nlohmann::json::object();
        const nav::NavaidIdentity& id = *self->identity_;
        return nlohmann::json{{"ident", id.ident},
                              {"frequency", id.frequencyText()},
                              {"unit", id.unit()},
                              {"toneHz", id.toneHz}};
    };
    // No identity is set yet, so this first layout leaves the label hidden.
    layOut();
}

void RadioIdentLabel::setIdentity(const std::optional<nav::NavaidIdentity>& identity) {
    // Two empty identities count as the same. The fields are compared only once both are known to
    // hold a value, so neither dereference meets an empty optional.
    const bool same =
        identity_.has_value() == identity.has_value() &&
        (!identity || (identity->ident == identity_->ident && identity->frequency == identity_->frequency &&
                       identity->kind == identity_->kind));
    // Stored even when nothing shown differs: toneHz is not compared, and a new tone must still
    // reach the next tap.
    identity_ = identity;
    if (same) return;
    identText->setText(identity ? identity->ident : "");
    frequencyText->setText(identity ? identity->frequencyText() : "");
    layOut();
}

void RadioIdentLabel::layOut() {
    const double p = kPadding;
    const double iw = identText->text().empty() ? 0 : identText->width();
    const double fw = frequencyText->text().empty() ? 0 : frequencyText->width();
    const double ih = identText->height(), fh = frequencyText->height();
    double w, h;
    if (style_.stacked) {
        w = std::max(iw, fw) + 2 * p;
        h = ih + fh + p;
        // Centres the narrower text under or over the wider. With widths 30 and 50 and padding 3,
        // w is 56, the ident starts at 13 and the frequency at 3.
        identText->x = p + (w - 2 * p - iw) / 2;
        // Heights are measured from the label's middle. With text heights 18 and 16, h is 37: the
        // ident sits at -8, the frequency at 9, and 1.5 is left above and below.
        identText->y = -h / 2 + p / 2 + ih / 2;
        frequencyText->x = p + (w - 2 * p - fw) / 2;
        frequencyText->y = identText->y + ih / 2 + fh / 2;
    } else {
        // Without a frequency the gap goes too, so the box closes round the ident alone. At the
        // default ident size it is 5.25.
        const double gap = fw > 0 ? 0.35 * style_.identSize : 0;
        w = iw + gap + fw + 2 * p;
        h = std::max(ih, fh) + p / 2;
        identText->x = p;
        identText->y = 0;
        frequencyText->x = p + iw + gap;
        frequencyText->y = 0;
    }
    box->setSize(w, h);
    box->x = 0;
    box->y = 0;
    isVisible = identity_.has_value();
}

int RadioIdentLabel::keyIdent() const {
    if (!identity_) return -1;
    return sounds::playMorse(identity_->ident, identity_->toneHz);
}

}  // namespace app
