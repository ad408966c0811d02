#pragma once
// A station's ident and frequency as a label ("ABC 113.45", or the two stacked as on a chart's
// navaid box), and the way to hear it: a tap on the label keys the ident in Morse in the station's
// tone (silent while "Sound FX" is off). Shown on the navigation displays for their station and
// beside the stations on the maps.
//
// Reads: the identity it is given (nothing: the label is empty and takes no taps).
#include <memory>
#include <optional>

#include "engine/DisplayObject.h"
#include "nav/StationRadio.h"

namespace app {

struct RadioIdentLabelStyle {
    double identSize = 15;
    double frequencySize = 13;
    // The frequency under the ident (a chart's box) rather than after it on the same line.
    bool stacked = false;
    engine::Color identColor = engine::Color::rgb(1, 1, 1);
    engine::Color frequencyColor = engine::Color::rgb(0.78, 0.8, 0.84);
    // A box behind the texts; none by default.
    std::optional<engine::Color> boxFill{};
    std::optional<engine::Color> boxStroke{};
};

class RadioIdentLabel : public engine::Group {
   public:
    using Style = RadioIdentLabelStyle;
    // The label's origin is the middle of its left edge.
    static std::shared_ptr<RadioIdentLabel> create(Style style = {});

    void setIdentity(const std::optional<nav::NavaidIdentity>& identity);
    const std::optional<nav::NavaidIdentity>& identity() const { return identity_; }
    // Keys the ident in Morse (what a tap does); the channel, or -1 when nothing sounds.
    int keyIdent() const;

    std::shared_ptr<engine::Text> identText;      // "identText"
    std::shared_ptr<engine::Text> frequencyText;  // "frequencyText"
    std::shared_ptr<engine::RoundedRect> box;     // "identBox": the box, where a tap is taken
    // Width and height of the label as laid out.
    double labelWidth() const { return box ? box->width() : 0; }
    double labelHeight() const { return box ? box->height() : 0; }

    static constexpr double kPadding = 3;

   protected:
    RadioIdentLabel() = default;

   private:
    void build();
    void layOut();

    Style style_;
    std::optional<nav::NavaidIdentity> identity_;
};

}  // namespace app
