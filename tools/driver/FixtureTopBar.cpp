// Fixture "topbar": the top menu bar with the seven buttons of a trainer, laid out as the trainers lay
// them out (back, gap, help, fly, test, gap, contrail, wind, motion), the eye button beside a
// stopwatch, and the help slides behind the help button. The handlers do what the trainers' handlers
// do to the buttons themselves (the test disables the fly button and hides the eye), so that scripts
// can try every path with real taps. A tap on the background hides the bar; the drop-down mark shows it
// (and, as in a trainer, the eye and the stopwatch glide down below the bar meanwhile).
#include "Fixtures.h"
#include "UIComponents/HelpScreens.h"
#include "UIComponents/TimerWatch.h"
#include "UIComponents/TopMenuBar.h"
#include "UIComponents/buttons/AirplaneShowHideButton.h"
#include "engine/Runtime.h"
#include "globals.h"

namespace {

using namespace app;

class TopBarFixture : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        counts_ = nlohmann::json::object();
        flying_ = testing_ = motion_ = false;
        contrail_ = wind_ = true;
        const engine::Display& d = engine::display();
        const double left = d.screenOriginX, top = d.screenOriginY;

        auto under = engine::newRect(&view, left, top, d.actualContentWidth, d.actualContentHeight);
        under->name = "underlay";
        under->anchorX = under->anchorY = 0;
        under->setFillColor(engine::Color::rgb(0.55, 0.66, 0.52));
        under->addTapListener([this](const engine::TapEvent&) {
            count("underlay");
            showBar(false);
            return true;
        });

        airplane_ = engine::newImage(&view, "images/airplane.png", 65, 65);
        airplane_->name = "airplane";
        airplane_->x = d.contentCenterX();
        airplane_->y = d.contentCenterY() + 40;

        status_ = engine::newText(&view, "Tap the arrow for the menu", d.contentCenterX(),
                                  d.contentCenterY() + 130, "system", 26);
        status_->name = "status";
        status_->setColor(engine::Color::rgb(0.05, 0.25, 0.05));

        // As in a trainer: the drop-down mark 40 below the top and 30 in from the left, the eye and the
        // stopwatch beside it in a tool group that glides down while the bar is shown.
        drop_ = engine::newImage(&view, "images/dropDownMenuBtn.png", 39.6, 27.6);
        drop_->name = "dropDownMenuBtn";
        drop_->setFillColor(blueBtnColor);
        drop_->x = left + 30;
        drop_->y = top + kDropY;
        drop_->addTapListener([this](const engine::TapEvent&) {
            count("dropDown");
            showBar(true);
            return true;
        });

        tools_ = engine::newGroup(&view);
        tools_->name = "toolGroup";
        tools_->y = top + kDropY;
        AirplaneShowHideButtonOptions eo;
        eo.onTap = [this] {
            count("eye");
            airplane_->isVisible = eye_->showAirplane();
            say(eye_->showAirplane() ? "Aircraft shown" : "Aircraft hidden");
        };
        eye_ = AirplaneShowHideButton::create(eo);
        eye_->x = left + 85;
        tools_->insert(eye_);
        auto watch = TimerWatch::create();
        watch->x = left + 175;
        tools_->insert(watch);

        bar_ = TopMenuBar::create();
        view.insert(bar_);
        std::weak_ptr<engine::Group> weakView =
            std::static_pointer_cast<engine::Group>(view.shared_from_this());
        bar_->addButton(newBackButton([this](const engine::TapEvent* e) { handled("closeBtn", e, "Back"); }));
        bar_->addGap(50);
        bar_->addButton(newHelpButton([this, weakView](const engine::TapEvent* e) {
            handled("helpBtn", e, "Help");
            if (auto v = weakView.lock()) {
                help_ = HelpScreens::create();
                v->insert(help_);
            }
        }));
        bar_->addButton(newFlyModeButton([this](const engine::TapEvent* e) {
            flying_ = !flying_;
            handled("flyBtn", e, flying_ ? "Flying" : "Stopped");
        }));
        bar_->addButton(newTestModeButton([this](const engine::TapEvent* e) {
            testing_ = !testing_;
            TopBarMenuButton* fly = findButton("flyBtn");
            if (testing_) {
                if (flying_) fly->tap();
                fly->setEnabled(false);
                eye_->setEnabled(false);
                eye_->isVisible = false;
            } else {
                fly->setEnabled(true);
                eye_->setEnabled(true);
                eye_->isVisible = true;
            }
            handled("testBtn", e, testing_ ? "Test started" : "Test ended");
        }));
        bar_->addGap(50);
        bar_->addButton(newContrailButton([this](const engine::TapEvent* e) {
            contrail_ = !contrail_;
            handled("contrailBtn", e, contrail_ ? "Contrail ON" : "Contrail OFF");
        }));
        bar_->addButton(newWindToggleButton([this](const engine::TapEvent* e) {
            wind_ = !wind_;
            handled("windBtn", e, wind_ ? "Wind ON" : "Wind OFF");
        }));
        bar_->addButton(newMotionToggleButton([this](const engine::TapEvent* e) {
            motion_ = !motion_;
            handled("motionBtn", e, motion_ ? "Motion sensors ON" : "Motion sensors OFF");
        }));

        view.name = "FixtureTopBar";
        view.stateProvider = [this]() {
            return nlohmann::json{{"counts", counts_},
                                  {"flying", flying_},
                                  {"testing", testing_},
                                  {"contrail", contrail_},
                                  {"wind", wind_},
                                  {"motion", motion_},
                                  {"lastHadEvent", lastHadEvent_},
                                  {"helpOpen", help_ && !help_->isRemoved()}};
        };
    }

    void destroy() override {
        bar_.reset();
        eye_.reset();
        help_.reset();
        airplane_.reset();
        drop_.reset();
        tools_.reset();
        status_.reset();
    }

    bool setDriverField(const std::string& name, const nlohmann::json& value) override {
        // `set showBar true` shows the bar as the drop-down mark does; `set disable NAME` disables one
        // button.
        const bool onButton = name == "disable" || name == "enable" || name == "tap";
        if (name != "showBar" && !onButton) return false;
        if (!bar_) return refuseDriverField(name, "the bar is not built");
        if (name == "showBar") {
            if (!value.is_boolean()) return refuseDriverField(name, "true or false is needed");
            showBar(value.get<bool>());
            return true;
        }
        if (!value.is_string()) return refuseDriverField(name, "a button's name is needed");
        auto* b = findButton(value.get<std::string>());
        if (!b) return refuseDriverField(name, "the bar has no button " + value.get<std::string>());
        if (name == "tap")
            b->tap();
        else
            b->setEnabled(name == "enable");
        return true;
    }

   private:
    static constexpr double kDropY = 40;

    void showBar(bool show) {
        if (!bar_) return;
        const double top = engine::display().screenOriginY;
        if (show ? bar_->show(true) : bar_->hide(true)) {
            drop_->alpha = show ? 0 : 1;
            engine::TransitionParams p;
            p.time = 300;
            p.easing = engine::Easing::OutExpo;
            p.y = top + kDropY + (show ? TopMenuBar::kHeight / 2 + 15 : 0);
            engine::rt().to(tools_, p);
        }
    }
    TopBarMenuButton* findButton(const std::string& name) {
        for (auto& b : bar_->buttons())
            if (b->name == name) return b.get();
        return nullptr;
    }
    void count(const std::string& what) { counts_[what] = counts_.value(what, 0) + 1; }
    void say(const std::string& text) { status_->setText(text); }
    void handled(const std::string& what, const engine::TapEvent* e, const std::string& text) {
        count(what);
        lastHadEvent_ = e != nullptr;
        say(text);
    }

    TopMenuBarPtr bar_;
    AirplaneShowHideButtonPtr eye_;
    HelpScreensPtr help_;
    engine::ImagePtr airplane_, drop_;
    engine::GroupPtr tools_;
    engine::TextPtr status_;
    nlohmann::json counts_ = nlohmann::json::object();
    bool flying_ = false, testing_ = false, contrail_ = true, wind_ = true, motion_ = false;
    bool lastHadEvent_ = false;
};

const bool registered = driver::registerFixture("topbar", [] { return std::make_shared<TopBarFixture>(); });

}  // namespace
