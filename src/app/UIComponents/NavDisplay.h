#pragma once
// Navigation display: the round radio-navigation instrument tuned to one station.
//
// Reads: the aircraft's top-down sprite (map position; its rotation is the heading), its heading
// function, and on an ILS display its profile sprite; the station's position (same map frame), and on an
// ILS display the station's localizer course and the glide-slope antenna's position (profile frame).
// Writes to the station: its type ("VOR" for the VOR and HSI faces, "NDB" for ADF and RMI) and the
// selected course.
// Shows, on one of four faces: "VOR" (course deviation needle, TO/FROM/NAV flags), "HSI" (course arrow
// and deviation bar on a card that follows the heading), "ADF" (relative bearing needle over a card set
// by hand) and "RMI" (bearing needle on a card that follows the heading); an ILS display offers only
// VOR and HSI and adds the glide-slope needle, pointer and flag. The station's ident and frequency
// stand in the top-right corner; a tap on them keys the ident in Morse.
//
// The display does not observe anything: its owner calls update() after every move or turn. What it
// shows is computed by the receiver functions of nav/Receiver.h, which the exercises' judges use too.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIComponents/NavStationLike.h"
#include "UIComponents/RadioIdentLabel.h"
#include "UIComponents/RotaryDrag.h"
#include "engine/DisplayObject.h"
#include "nav/Receiver.h"

namespace app {

// What the display reads of the aircraft. Held weakly: the display does nothing once the aircraft is
// gone. Any aircraft type with the fields `topDownSprite`, `profileSprite` and getHDG() converts with
// NavAircraft::of.
struct NavAircraft {
    std::weak_ptr<engine::DisplayObject> topDownSprite;
    std::weak_ptr<engine::DisplayObject> profileSprite;
    std::function<double()> getHDG;

    template <class A>
    static NavAircraft of(const std::shared_ptr<A>& aircraft) {
        NavAircraft view;
        if (!aircraft) return view;
        view.topDownSprite = aircraft->topDownSprite;
        view.profileSprite = aircraft->profileSprite;
        std::weak_ptr<A> weak = aircraft;
        view.getHDG = [weak]() -> double {
            auto a = weak.lock();
            return a ? a->getHDG() : 0.0;
        };
        return view;
    }
};

struct NavDisplayOptions {
    bool isILS = false;
    // The glide-slope antenna, in the frame of the aircraft's profile sprite (required with isILS).
    std::weak_ptr<engine::DisplayObject> GSStation;
    // How sensitive the receiver is (its arithmetic is in nav/Receiver.h).
    nav::ReceiverMode mode = nav::ReceiverMode::Trainer;
    // The aircraft's height above the station, in map units: the cone of confusion over a VOR (a
    // realistic receiver flags it) and the slant range of readingAt. None: level with the station.
    std::function<double()> aircraftHeight;
    // The side view draws heights this many times their lengths; the glide-slope angle is taken in
    // true proportions.
    double profileHeightScale = 1;
};

class NavDisplay : public engine::Group {
   public:
    using Options = NavDisplayOptions;

    using Flag = nav::Flag;
    // The faces, by the names the settings, the title and the dump use.
    enum class Face { VOR, HSI, ADF, RMI };
    static const char* faceName(Face face);
    static std::optional<Face> faceNamed(const std::string& name);

    // initialFaceIndex is 1-based into faces(); titleSuffix follows the face name in the title.
    static std::shared_ptr<NavDisplay> create(NavAircraft aircraft, std::weak_ptr<NavStationLike> station,
                                              int initialFaceIndex = 1, std::string titleSuffix = "",
                                              Options options = {});
    template <class A>
    static std::shared_ptr<NavDisplay> create(const std::shared_ptr<A>& aircraft,
                                              std::weak_ptr<NavStationLike> station, int initialFaceIndex = 1,
                                              std::string titleSuffix = "", Options options = {}) {
        return create(NavAircraft::of(aircraft), std::move(station), initialFaceIndex, std::move(titleSuffix),
                      std::move(options));
    }

    // --- documented state (read directly by the owner) ---
    int navDispIndex = 0;             // 1-based into faces()
    double OBS = 0;                   // selected course
    double ADFHdg = 0;                // heading set on the ADF card
    double brgTo = 0;                 // bearing to the station, whole degrees in 90..450
    double brgFrom = 0;               // radial the aircraft is on, 0..359
    double glidePathAngle = 0;        // ILS: angle down to the glide-slope antenna, one decimal
    double courseDeviation = 0;       // degrees, -90..90
    double cdiDeflection = 0;         // display units, -50..50
    bool cardFollowsHeading = false;  // HSI and RMI

    // --- operations ---
    void update();
    bool setOBS(double course);
    bool setADFHdg(double heading);
    // The faces this display offers, in the order a double tap cycles them: VOR, HSI, ADF and RMI, or
    // VOR and HSI on an ILS display.
    const std::vector<Face>& faces() const { return faces_; }
    Face face() const { return face_; }
    // Selects a face; one this display does not offer changes nothing (and gives false).
    bool setFace(Face face);
    // The same by name ("HSI"); a name that is no face of this display changes nothing.
    bool setType(const std::string& name);
    std::string getType() const { return faceName(face_); }
    std::optional<int> getNavaidTypeNumFromStr(const std::string& name) const;
    double getBRGTo() const { return brgTo; }
    // Straight-line distance between the station and the aircraft, in map units.
    double distanceInPixels() const;
    // The next face in the cycle (double tap, face switch icon).
    void nextFace();
    // Touch handler of the knob and the card group.
    bool dragOBS(const engine::TouchEvent& e);

    bool isILS() const { return options_.isILS; }
    nav::ReceiverMode mode() const { return options_.mode; }
    // A localizer's beam on an ILS display, a VOR's radials otherwise.
    nav::Beam beam() const { return options_.isILS ? nav::Beam::Localizer : nav::Beam::VOR; }
    Flag flag() const { return flag_; }
    bool GSFlagShown() const;

    // What the display would show, on its current face, for the aircraft at `position` (the frame of
    // its top-down sprite) heading `heading`, changing nothing: the deviation as drawn and the flag
    // (VOR, HSI), the needle's bearing (ADF: relative to the heading, RMI: on the card), and the distance
    // to the station in map units as the DME shows it (the slant range on a realistic receiver, from
    // the aircraft's present height).
    struct Reading {
        std::string face;
        double cdiDeflection = 0;
        Flag flag = Flag::NAV;
        double needle = 0;
        double distance = 0;
    };
    Reading readingAt(engine::Point position, double heading) const;

    // --- elements, named in the tree as below ---
    std::shared_ptr<engine::Group> cardGroup;      // "cardGroup": the card and what turns with it
    std::shared_ptr<engine::Image> compassCard;    // "compassCard"
    std::shared_ptr<engine::Group> courseGroup;    // "courseGroup"
    std::shared_ptr<engine::Image> TOFlag;         // "TOFlag"
    std::shared_ptr<engine::Image> FROMFlag;       // "FROMFlag"
    std::shared_ptr<engine::Group> NAVFlag;        // "NAVFlag"
    std::shared_ptr<engine::Group> GSFlag;         // "GSFlag"
    std::shared_ptr<engine::Image> HSINeedle;      // "HSINeedle": deviation bar
    std::shared_ptr<engine::Image> HSIOBS;         // "HSIOBS": course arrow
    std::shared_ptr<engine::Image> verticalDots;   // "verticalDots"
    std::shared_ptr<engine::Image> bearingNeedle;  // "bearingNeedle"
    std::shared_ptr<engine::Group> VORNeedle;      // "VORNeedle": hinge group of the CDI needle
    std::shared_ptr<engine::Group> GSNeedle;       // "GSNeedle": hinge group of the glide-slope needle
    std::shared_ptr<engine::Group> HSIFrame;       // "HSIFrame"
    std::shared_ptr<engine::RectShape> GSPointer;  // "GSPointer"
    std::shared_ptr<engine::Group> GSScale;        // "GSScale"
    std::shared_ptr<engine::Group> knob;           // "knob"
    std::shared_ptr<engine::Text> knobLabel;       // "knobLabel"
    std::shared_ptr<engine::Text> title;           // "title"
    std::shared_ptr<engine::Image> faceSwitch;     // "faceSwitch"
    std::shared_ptr<RadioIdentLabel> radioLabel;   // "radioIdent": the station's ident and frequency

    // The instrument's box: the HSI frame's bounds, whatever the face, so the panel sizes it the same
    // on every face.
    engine::Bounds localBounds() const override;

    // Sizes (display units) that the layout and the tests share.
    static constexpr double kFrameScale = 1.08;
    static constexpr double kFrameHalf = 125 * kFrameScale;  // "navDispArea.png" is 250 x 250
    static constexpr double kKnobX = -85, kKnobY = 85, kKnobRadius = 30;
    // The ident's right edge, clear of the frame's corner screw, and its row (the title's).
    static constexpr double kIdentRight = 108, kIdentY = -kFrameHalf + 12;

   protected:
    NavDisplay() = default;

   private:
    void build(int initialFaceIndex);
    // The parts, in the order they are drawn: the bezel and the card with its course group, then what
    // each face has of its own between the parts they share.
    void buildCard();
    void buildVORFace();       // the CDI needle; on an ILS display the glide-slope needle and its dots
    void buildCourseFlags();   // the TO/FROM flags and the NAV and GS warnings (VOR and HSI)
    void buildHSIFace();       // the deviation bar, the course arrow and the frame with its GS scale
    void buildBearingFaces();  // the bearing needle of the ADF and the RMI
    void buildKnobAndTitle();
    void listenForTouches();
    void publishState();
    void computeBearing();
    void computeGlidePath();
    void updateIndications();  // deviation, flags, glide slope
    void showFaceElements();
    void refreshRadioLabel();
    double aircraftHeight() const;
    double heading() const;  // the top-down sprite's rotation
    engine::Point aircraftPosition() const;

    NavAircraft aircraft_;
    std::weak_ptr<NavStationLike> station_;
    std::vector<Face> faces_;
    Face face_ = Face::VOR;
    std::string titleSuffix_;
    Options options_;
    Flag flag_ = Flag::NAV;

    // The knob or the card group (children of this), turned by one finger at a time.
    RotaryDrag drag_;
    double dragStartValue_ = 0;
    // The last touch on the knob turned it: the tap that the same touch produces is not a centring tap.
    bool knobTouchTurned_ = false;
};

}  // namespace app
