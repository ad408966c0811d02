#pragma once
// What the two trainers (VOR/NDB and ILS) do alike, written once: the airspeed and ground speed, the
// heading flowing from the heading indicator, the per-frame tick, the turn buttons, the wind switch
// and panel, motion steering, the help slides, the device and desktop keys, the top menu bar, the
// driver fields they take alike and their runtime listeners. `Self` is the
// screen: it derives from this and names it a friend, and has the state these read (parts_, wind,
// applyWind, showContrail, trueAirspeed, groundSpeed, isFlying, turnRate, lastFrameTime,
// motionSteeringOn, the listener ids, maxWindSpeed, maxTurnRate and stdRateDegreesPerMs) and the
// steps that differ (flyStep, updateNavInstruments, steerByMotion, quickMessage, goBack and the
// fly, test and contrail switches).
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "UIComponents/HelpScreens.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/WindControlPanel.h"
#include "UIComponents/buttons/TopBarMenuButton.h"
#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "scenes/SceneKit.h"
#include "scenes/TrainerKeys.h"

namespace app {

template <class Self>
class TrainerHandlers {
   public:
    // Every heading change goes through the heading indicator, whose observer turns the aircraft.
    void setHDGDelegate(double heading) {
        auto& s = self();
        if (s.parts_) s.parts_->hdgIndicator->setHDG(heading);
    }
    void onHeadingChanged() {
        auto& s = self();
        if (!s.parts_) return;
        s.parts_->airplane->setHDG(s.parts_->hdgIndicator->HDG);
        s.updateNavInstruments();
        updateGroundSpeed();
    }
    void updateGroundSpeed() {
        auto& s = self();
        const double heading = s.parts_ ? s.parts_->hdgIndicator->HDG : 0;
        const double relative = fix360(s.wind.direction - heading);
        // Wind from ahead is positive; the crosswind part does not enter the shown ground speed.
        const double headwind = -std::cos(engine::toRadians(fix360(relative + 180))) * s.wind.speed;
        s.groundSpeed = s.applyWind ? s.trueAirspeed - headwind : s.trueAirspeed;
        if (s.parts_) s.parts_->labels->setGS(s.groundSpeed);
    }
    void changeTAS(double knots) {
        auto& s = self();
        s.trueAirspeed = knots;
        updateGroundSpeed();
        if (s.parts_) s.parts_->labels->setTAS(knots);
    }
    void onFrame(const engine::FrameEvent& e) {
        auto& s = self();
        // The measured time between frames, so a slower frame rate changes smoothness, not speed.
        double dt = e.time - s.lastFrameTime;
        s.lastFrameTime = e.time;
        if (dt < 0) dt = 0;
        if (!s.parts_) return;
        if (s.isFlying) s.flyStep(dt);
        // The turn comes after the move: each frame flies the heading it began with.
        if (s.turnRate != 0 && s.isFlying && s.parts_)
            setHDGDelegate(s.parts_->airplane->HDG + Self::stdRateDegreesPerMs * dt * s.turnRate);
    }
    void onTurnButtonTap() {
        auto& s = self();
        if (s.parts_) s.turnRate = s.parts_->turnButtons->stdRateTurn();
    }
    // A device key's meaning ("back", "menu", ...) on its up phase.
    void onKey(const std::string& key) {
        auto& s = self();
        if (!s.parts_) return;
        trainerDeviceKey(key, {&s.parts_->help, &s.parts_->windPanel}, [&s] { s.goBack(); });
    }
    // Desktop keys: Escape closes what lies open over the screen (help, wind panel), and otherwise
    // leaves the screen. Other keys are left to the app.
    bool onDesktopKey(const engine::KeyEvent& e) {
        auto& s = self();
        if (!s.parts_) return e.keyName == "escape";
        return trainerDesktopKey(e, {&s.parts_->help, &s.parts_->windPanel}, [&s] { s.goBack(); });
    }
    void toggleWind() {
        auto& s = self();
        s.applyWind = !s.applyWind;
        settings()["applyWind"] = s.applyWind;
        if (s.parts_) s.parts_->labels->showFlightStats(s.isFlying, true, s.applyWind);
        updateGroundSpeed();
        s.quickMessage(s.applyWind ? "Wind ON" : "Wind OFF");
    }
    void toggleMotionSteering() {
        auto& s = self();
        // Where no motion reports can come (no sensors, refused, or a page that is not a secure
        // context), the button says so and stays off instead of claiming the sensors are on.
        auto* platform = engine::Runtime::hasCurrent() ? engine::rt().platform() : nullptr;
        if (!s.motionSteeringOn && platform && !platform->motionSensorsAvailable()) {
            // (the tap turns the button's image after this: turned here first, it ends where it was)
            if (s.parts_ && s.parts_->motionBtn) s.parts_->motionBtn->toggle();
            s.quickMessage("Motion sensors unavailable");
            return;
        }
        s.motionSteeringOn = !s.motionSteeringOn;
        s.quickMessage(s.motionSteeringOn ? "Motion sensors ON" : "Motion sensors OFF");
        stopMotionListening();
        if (s.motionSteeringOn && engine::Runtime::hasCurrent()) {
            std::weak_ptr<Self> weakSelf = s.weak_from_this();
            s.accelListener_ = engine::rt().addAccelerometerListener(
                [weakSelf](const engine::AccelerometerEvent& e) {
                    if (auto self = weakSelf.lock()) self->steerByMotion(e);
                },
                s.parts_);
        }
    }
    // Tap on the wind label (shown only while flying with wind on): the wind panel over the screen.
    bool openWindPanel() {
        auto& s = self();
        if (!s.parts_) return false;
        auto& p = *s.parts_;
        auto view = p.view.lock();
        if (!view) return false;
        if (p.windPanel && p.windPanel->isOpen()) return true;
        auto record = std::make_shared<WindRecord>(WindRecord{s.wind.direction, s.wind.speed});
        WindControlOptions o;
        o.maxWindSpeed = Self::maxWindSpeed;
        std::weak_ptr<Self> weakSelf = s.weak_from_this();
        o.onWindChange = [weakSelf, weakParts = std::weak_ptr<std::remove_reference_t<decltype(p)>>(
                                        s.parts_)](const WindRecord& w) {
            auto self = weakSelf.lock();
            if (!self || weakParts.lock() != self->parts_) return;
            self->wind = {w.direction, w.speed};
            self->parts_->labels->setWind(self->wind);
            self->updateGroundSpeed();
        };
        p.windPanel = WindControlPanel::create(record, std::move(o));
        p.windPanel->name = "WindControlPanel";
        view->insert(p.windPanel);
        return true;
    }
    void openHelp() {
        auto& s = self();
        if (!s.parts_) return;
        auto view = s.parts_->view.lock();
        if (!view) return;
        s.parts_->help = HelpScreens::create();
        s.parts_->help->name = "HelpScreens";
        view->insert(s.parts_->help);
    }
    // The help slides still open, or null.
    HelpScreens* openHelpView() const {
        const auto& s = static_cast<const Self&>(*this);
        if (!s.parts_ || !s.parts_->help || s.parts_->help->isRemoved()) return nullptr;
        return s.parts_->help.get();
    }

    // Shows (animated) or hides the top menu bar; the tools beside the drop-down button glide with it.
    void showTopBar(bool show) {
        auto& s = self();
        if (!s.parts_) return;
        auto& p = *s.parts_;
        if (show)
            p.topBar->show(true);
        else
            p.topBar->hide(true);
        p.dropDownBtn->alpha = show ? 0 : 1;
        engine::TransitionParams t;
        t.time = Self::fadeMs;
        t.y = show ? p.dropDownY + TopMenuBar::kHeight / 2 + 15 : p.dropDownY;
        t.easing = engine::Easing::OutExpo;
        engine::rt().cancelTransitionsOf(p.toolGroup.get());
        engine::to(p.toolGroup, t);
    }

   protected:
    // The top menu bar, hidden until the drop-down button is tapped: back, help, fly, test, then the
    // contrail, wind and motion switches. The contrail and wind buttons start in their "on" looks;
    // one toggle brings them in line with a switch that is off.
    void buildTopBar(engine::Group& view) {
        auto& s = self();
        auto& p = *s.parts_;
        std::weak_ptr<Self> weakSelf = s.weak_from_this();
        std::weak_ptr<std::remove_reference_t<decltype(p)>> weakParts = s.parts_;
        auto handler = [weakSelf, weakParts](void (Self::*method)()) {
            return [weakSelf, weakParts, method](const engine::TapEvent*) {
                auto self = weakSelf.lock();
                if (self && weakParts.lock() == self->parts_) ((*self).*method)();
            };
        };
        p.topBar = TopMenuBar::create();
        p.topBar->name = "TopMenuBar";
        p.backBtn = newBackButton(handler(&Self::goBack));
        p.helpBtn = newHelpButton(handler(&Self::openHelp));
        p.flyBtn = newFlyModeButton(handler(&Self::toggleFlyMode));
        p.testBtn = newTestModeButton(handler(&Self::toggleTestMode));
        p.contrailBtn = newContrailButton(handler(&Self::toggleContrail));
        p.windBtn = newWindToggleButton(handler(&Self::toggleWind));
        p.motionBtn = newMotionToggleButton(handler(&Self::toggleMotionSteering));
        p.topBar->addButton(p.backBtn);
        p.topBar->addGap(50);
        p.topBar->addButton(p.helpBtn);
        p.topBar->addButton(p.flyBtn);
        p.topBar->addButton(p.testBtn);
        p.topBar->addGap(50);
        p.topBar->addButton(p.contrailBtn);
        p.topBar->addButton(p.windBtn);
        p.topBar->addButton(p.motionBtn);
        if (!s.showContrail) p.contrailBtn->toggle();
        if (!s.applyWind) p.windBtn->toggle();
        view.insert(p.topBar);
    }

    // The driver fields both trainers take alike: turnRate, wind and HDG (groundSpeed is derived and
    // refused). The answer, or nothing for another field; `refuse` says why a value is refused.
    std::optional<bool> setCommonDriverField(const std::string& name, const nlohmann::json& value,
                                             const std::function<bool(const std::string&)>& refuse) {
        auto& s = self();
        auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
        if (name == "turnRate") {
            if (!finite(value)) return refuse("a multiple of standard rate is needed");
            const double rate = value.get<double>();
            if (std::abs(rate) > Self::maxTurnRate || std::abs(rate * 2 - std::round(rate * 2)) >= 1e-9)
                return refuse("the turn rate is from -2.5 to 2.5 in steps of 0.5");
            s.turnRate = rate;
            return true;
        }
        if (name == "wind") {
            if (!value.is_object() || !finite(value.value("direction", nlohmann::json())) ||
                !finite(value.value("speed", nlohmann::json())))
                return refuse("{\"direction\": degrees, \"speed\": knots} is needed");
            const double direction = value["direction"].get<double>(), speed = value["speed"].get<double>();
            if (direction < 0 || direction > 360) return refuse("the direction is from 0 to 360 degrees");
            if (speed < 0 || speed > Self::maxWindSpeed) return refuse("the speed is from 0 to 200 kt");
            s.wind = {direction, speed};
            if (s.parts_) s.parts_->labels->setWind(s.wind);
            updateGroundSpeed();
            return true;
        }
        if (name == "HDG") {
            if (!finite(value)) return refuse("a heading in degrees is needed");
            setHDGDelegate(value.get<double>());
            return true;
        }
        if (name == "groundSpeed")
            return refuse("it follows from trueAirspeed, wind and applyWind; set those");
        return std::nullopt;
    }

    // As the screen starts to show: the frame tick (whose first frame measures from now, so time
    // spent away is never flown) and the device orientation, for the current view.
    void startListening(engine::Runtime& rt) {
        auto& s = self();
        stopListening();
        s.listenersRuntime_ = &rt;
        s.lastFrameTime = rt.now();
        std::weak_ptr<Self> weakSelf = s.weak_from_this();
        s.frameListener_ = rt.addEnterFrameListener(
            [weakSelf](const engine::FrameEvent& e) {
                if (auto self = weakSelf.lock()) self->onFrame(e);
            },
            s.parts_);
        // Only the two landscape orientations count; anything else keeps the last one.
        if (rt.platform()) {
            const std::string now = rt.platform()->deviceOrientation();
            if (isLandscape(now)) s.deviceOrientation = now;
        }
        s.orientationListener_ = rt.addOrientationListener(
            [weakSelf](const engine::OrientationEvent& e) {
                auto self = weakSelf.lock();
                if (self && isLandscape(e.type)) self->deviceOrientation = e.type;
            },
            s.parts_);
    }
    // Escape on a desktop keyboard (Android has the device keys).
    void listenForDesktopKeys(engine::Runtime& rt) {
        auto& s = self();
        if (isAndroid()) return;
        std::weak_ptr<Self> weakSelf = s.weak_from_this();
        s.desktopKeyListener_ = rt.addKeyListener(
            [weakSelf](const engine::KeyEvent& e) {
                auto self = weakSelf.lock();
                return self && self->onDesktopKey(e);
            },
            s.parts_);
    }
    void listenForDeviceKeys() {
        std::weak_ptr<Self> weakSelf = self().weak_from_this();
        self().keys_.start([weakSelf](const std::string& key) {
            if (auto self = weakSelf.lock()) self->onKey(key);
        });
    }

    void stopListening() {
        auto& s = self();
        removeListeners(s.listenersRuntime_,
                        {&s.frameListener_, &s.orientationListener_, &s.desktopKeyListener_});
        stopMotionListening();
        s.listenersRuntime_ = nullptr;
    }
    void stopMotionListening() {
        auto& s = self();
        if (s.accelListener_ && engine::Runtime::hasCurrent()) engine::rt().removeListener(s.accelListener_);
        s.accelListener_ = 0;
    }
    // A handler for a component of the current view: it does nothing once the screen or that view
    // is gone, or the screen has been rebuilt since.
    std::function<void()> forThisView(void (Self::*method)()) {
        auto& s = self();
        std::weak_ptr<Self> weakScene = s.weak_from_this();
        std::weak_ptr<std::remove_reference_t<decltype(*s.parts_)>> weakParts = s.parts_;
        return [weakScene, weakParts, method]() {
            auto scene = weakScene.lock();
            auto parts = weakParts.lock();
            if (!scene || !parts || scene->parts_ != parts) return;
            ((*scene).*method)();
        };
    }

   private:
    Self& self() { return static_cast<Self&>(*this); }
    static bool isLandscape(const std::string& o) { return o == "landscapeLeft" || o == "landscapeRight"; }
};

}  // namespace app
