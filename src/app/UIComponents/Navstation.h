#pragma once
// A ground radio station on a map area: a VOR (symbol on a compass rose, with a sectors overlay turned
// to the OBS) or an NDB (its own symbol). The user drags it across the map and taps it to show or hide
// the sectors; navigation displays read its position, switch its type and set its OBS. Once given its
// radio (ident and frequencies), it shows them beside its symbol, as a chart does, for its present
// type; a tap on that box keys the ident in Morse.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIComponents/NavStationLike.h"
#include "UIComponents/RadioIdentLabel.h"
#include "engine/DisplayObject.h"
#include "engine/FingerClaim.h"

namespace app {

struct NavstationOptions {
    std::string navaidType = "VOR";
    std::optional<engine::Color> VORTint{};  // two-tone tint of the VOR symbol and rose, pointer fill
    std::optional<engine::Color> NDBTint{};  // two-tone tint of the NDB symbol
    std::string id{};                        // e.g. "Nav1"; used as the object's name in the tree
    // The station's number on the map ("1", "2"), on a badge of `labelColor`; none when empty.
    std::string number{};
    engine::Color labelColor = engine::Color::rgb(0.1, 0.1, 0.12);

    // Station `n` of a trainer's map ("Nav1", "Nav2"), numbered and drawn in its own colour, so that
    // NAV1 and NAV2 cannot be confused.
    static NavstationOptions numbered(int n);
};

class Navstation : public engine::Group, public NavStationLike {
   public:
    using Options = NavstationOptions;

    static constexpr double kNDBSize = 56;
    static constexpr double kRoseSize = 138;
    static constexpr double kVORSymbolSize = 25;
    static constexpr double kPointerDistance = 76;  // centre of the course pointer from the station
    static constexpr double kSectorsAlpha = 0.6;

    static std::shared_ptr<Navstation> create(Options options = {});

    // "VOR" or "NDB".
    std::string navaidType = "VOR";
    // Last OBS set, in [0, 360); unset until the first setOBS.
    std::optional<double> OBS;

    // NavStationLike
    engine::Point stationPosition() const override { return {x, y}; }
    // "NDB" shows the NDB symbol; anything else shows the VOR.
    void setType(const std::string& type) override;
    void setOBS(double degrees) override;
    std::optional<nav::NavaidIdentity> radioIdentity() const override;

    // Its ident and frequencies (none until given).
    void setRadio(const nav::StationRadio& radio);
    const std::optional<nav::StationRadio>& radio() const { return radio_; }

    void setVORSectorsON(bool visible);
    // The ground the cone of confusion covers above a VOR, drawn faintly around it: `radius` map units
    // (none at 0). Shown with the VOR only.
    void showConeFootprint(double radius);
    // The overlay's own flag, whatever the type.
    bool getVORSectorsVisibility() const;
    // Clamps to 12.5 units inside the parent's `bg`, then calls the observers (also when nothing
    // changed). False, with a diagnostic and without notifying, when the parent has no `bg`.
    bool moveTo(double x, double y);
    void addOnMovedObserver(std::function<void()> callback);
    // "VOR": two-tone tint of symbol and rose, pointer fill; "NDB": multiply tint of the NDB symbol.
    void setTint(const std::string& type, double r, double g, double b, double a);
    // The tap on the symbol: toggles the sectors of a VOR.
    void toggleVORVectors();
    // What marks the station on the map as it is drawn now: its symbol (not the VOR's rose) with its
    // number and its ident tag, in content coordinates.
    engine::Bounds markerBounds() const;

    // Parts, for owners and tests.
    std::shared_ptr<engine::Group> symbolGroup;  // receives touches and taps
    std::shared_ptr<engine::Image> NDBSymbol;
    std::shared_ptr<engine::Group> VORGroup;
    std::shared_ptr<engine::Circle> coneFootprint;  // "coneFootprint", under the rose
    std::shared_ptr<engine::Image> compassRose;
    std::shared_ptr<engine::Group> VORSectors;
    std::shared_ptr<engine::Polygon> coursePointer;
    std::shared_ptr<engine::Image> VORSymbol;
    // The ident and frequency beside the symbol, right of the middle and below the number.
    std::shared_ptr<RadioIdentLabel> radioTag;  // "radioTag"
    static constexpr double kTagX = 16, kTagY = 22;
    // Above the symbol's upper right: the number on its badge.
    std::shared_ptr<engine::Group> label;              // "stationLabel"
    std::shared_ptr<engine::RoundedRect> numberBadge;  // "numberBadge"
    std::shared_ptr<engine::Text> numberText;          // "stationNumber"

    // Where the label's badge stands from the station (its lower-left corner), clear of the larger
    // NDB symbol; its size.
    static constexpr double kLabelOffset = 22, kBadgeSize = 19;

   protected:
    Navstation() = default;

   private:
    void build(const Options& options);
    void buildLabel(const Options& options);
    bool onTouch(const engine::TouchEvent& e);
    bool onTap(const engine::TapEvent& e);
    // Whether a content point lies on the symbol, the rose or the course pointer as now shown.
    bool hitsSymbol(double cx, double cy) const;
    engine::Bounds labelBounds() const;

    void refreshRadioTag();

    std::optional<nav::StationRadio> radio_;
    std::vector<std::function<void()>> observers_;
    engine::FingerClaim finger_;  // the finger that drags the station
    engine::Point grab_;
};

}  // namespace app
