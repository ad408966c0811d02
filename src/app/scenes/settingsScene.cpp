// The settings and information screen: four knobs for the user's preferences, saved at every tap,
// the app's own pages ("Help Us Improve": what to send us and where; "Contact the Developer": about
// the app, how to reach us and the licences of what it carries) and the app stores, where the device
// has one (a desktop says that it has none).
#include "UIComponents/new2WayKnob.h"
#include "config.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "libs/sounds.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

const engine::Color kPanelGrey = engine::Color::rgb(0.42, 0.44, 0.47);
const engine::Color kPanelBorder = engine::Color::rgb(0.24, 0.25, 0.27);
const engine::Color kSeamLight = engine::Color::rgb(0.78, 0.79, 0.81, 0.7);
const engine::Color kFooterGrey = engine::Color::rgb(0.82, 0.83, 0.85);

constexpr double kBorder = 8;
constexpr double kScrewInset = 24;  // screw centres from the visible edges
constexpr double kTitleY = 35;
constexpr double kKnobRowY = 122;
constexpr double kKnobSpacing = 150;
constexpr double kFirstLinkTop = 190;
// A notice under the links (no store here, a store that did not open) stays this long.
constexpr double kNoticeMs = 3500;

// The rating page of this app in the store of the platform; "" where there is none.
std::string ratingAddress(const std::string& platform) {
    if (platform == "ios")
        return "https://apps.apple.com/app/id" + config::appStoreAppId + "?action=write-review";
    if (platform == "android")
        return "https://play.google.com/store/apps/details?id=" + config::androidPackageName;
    return "";
}

class SettingsScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        auto& sm = engine::rt().scenes();
        std::string prev = sm.previousName();
        // Coming back from a page opened here keeps the screen that opened the settings.
        if (!prev.empty() && prev != kWebViewScene) sm.setVariable("prevScene", prev);

        VisibleScreen s = visibleScreen();
        makePanel(view, s);

        auto title = engine::newText(&view, "Settings / Info", s.centerX, s.top + kTitleY, "systemBold", 34);
        title->name = "title";
        title->setColor(engine::Color::rgb(1, 1, 1));

        newGreyBackButton(&view, s.left + kBorder + 2 * kScrewInset + 52, s.top + kTitleY,
                          [] { goBackToOpener(); });

        makeKnobs(view, s);
        makeLinks(view, s);

        auto footer = engine::newText(&view, config::legalNotice, s.centerX, s.bottom() - 15, "system", 18);
        footer->name = "footer";
        footer->anchorY = 1;
        footer->setColor(kFooterGrey);
    }

    void show(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Did) return;
        keys_.start([](const std::string& key) {
            if (key == "back" || key == "menu") goBackToOpener();
        });
        // Escape on a desktop keyboard leaves like "< Back".
        escape_.start([] {
            goBackToOpener();
            return true;
        });
    }

    void hide(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Will) return;
        keys_.stop();
        escape_.stop();
    }

   private:
    static void goBackToOpener() {
        nlohmann::json prev = engine::rt().scenes().getVariable("prevScene");
        goToScreen(prev.is_string() ? prev.get<std::string>() : "", engine::SceneEffect::PanelRight);
    }

    static void makePanel(engine::Group& view, const VisibleScreen& s) {
        auto border = engine::newRect(&view, s.left - 1, s.top - 1, s.width + 2, s.height + 2);
        border->name = "panelBorder";
        border->anchorX = border->anchorY = 0;
        border->setFillColor(kPanelBorder);
        auto panel = engine::newRect(&view, s.left + kBorder, s.top + kBorder, s.width - 2 * kBorder,
                                     s.height - 2 * kBorder);
        panel->name = "panel";
        panel->anchorX = panel->anchorY = 0;
        panel->setFillColor(kPanelGrey);

        const double xs[2] = {s.left + kBorder + kScrewInset, s.right() - kBorder - kScrewInset};
        const double top = s.top + kBorder + kScrewInset, bottom = s.bottom() - kBorder - kScrewInset;
        for (int side = 0; side < 2; ++side) {
            // The seam runs from screw to screw.
            auto seam = engine::newRect(&view, xs[side], top + 14, 1, bottom - top - 28);
            seam->name = side == 0 ? "leftSeam" : "rightSeam";
            seam->anchorY = 0;
            seam->setFillColor(kSeamLight);
            for (double y : {top, bottom}) {
                auto screw = engine::newImage(&view, "images/screw.png", 28, 28);
                screw->name = "screw";
                screw->x = xs[side];
                screw->y = y;
            }
        }
    }

    static void makeKnobs(engine::Group& view, const VisibleScreen& s) {
        const double y = s.top + kKnobRowY;

        TwoWayKnobOptions sound;
        sound.name = "soundKnob";
        sound.labelTxt = "Sound FX";
        sound.offLbl = "OFF";
        sound.onLbl = "ON";
        sound.clickWhenOff = false;
        // The sound switch first, so that turning on clicks and turning off is silent.
        addSettingKnob(view, s.centerX - 1.5 * kKnobSpacing, y, sound, "soundOn", [](bool on) {
            sounds::isSoundOn = on;
            sounds::isMusicOn = on;
        });

        TwoWayKnobOptions size;
        size.name = "instrumentsKnob";
        size.labelTxt = "Instruments";
        size.offLbl = "BIG";
        size.onLbl = "SMALL";
        addSettingKnob(view, s.centerX - 0.5 * kKnobSpacing, y, size, "panelIsCompactView");

        TwoWayKnobOptions side;
        side.name = "panelPositionKnob";
        side.labelTxt = "Panel Position";
        side.offLbl = "L";
        side.onLbl = "R";
        addSettingKnob(view, s.centerX + 0.5 * kKnobSpacing, y, side, "panelOnRight");

        // Absent, the trainer's receivers: the knob starts where the trainers read it.
        TwoWayKnobOptions receivers;
        receivers.name = "receiversKnob";
        receivers.labelTxt = "Receivers";
        receivers.offLbl = "Trainer";
        receivers.onLbl = "Realistic";
        receivers.startOn = settingBool(kRealisticReceiversKey, false);
        addSettingKnob(view, s.centerX + 1.5 * kKnobSpacing, y, receivers, kRealisticReceiversKey);
    }

    // A knob at (x, y) for the on/off setting `key`: it starts from the stored value (unless its options
    // say where), and a tap turns it and saves the new value at once. `beforeTurn`, when given, sees
    // the new value before the knob turns.
    static void addSettingKnob(engine::Group& view, double x, double y, TwoWayKnobOptions o, const char* key,
                               std::function<void(bool on)> beforeTurn = {}) {
        auto& t = settings();
        if (!o.startOn.is_boolean()) o.startOn = t.contains(key) ? nlohmann::json(t[key]) : nlohmann::json();
        auto knob = new2WayKnob(o);
        knob->x = x;
        knob->y = y;
        fitForFinger(*knob);
        view.insert(knob);
        TwoWayKnob* k = knob.get();
        knob->addTapListener([k, key, beforeTurn = std::move(beforeTurn)](const engine::TapEvent&) {
            if (beforeTurn) beforeTurn(!k->isOn);
            k->toggle();
            settings()[key] = k->isOn;
            saveSettings();
            return true;
        });
    }

    static void makeLinks(engine::Group& view, const VisibleScreen& s) {
        newButtonColumn(
            &view, s.centerX, s.top + kFirstLinkTop,
            {
                {"HelpImprove", "Help Us Improve", [] { openPage("Feedback", "content/Feedback.html"); }},
                {"ContactDeveloper", "Contact the Developer",
                 [] { openPage("About", "content/About.html"); }},
                {"RateApp", "Rate The App", [] { rateApp(); }},
                {"MoreApps", "More Apps", [] { moreApps(); }},
            });
        const engine::Point at{s.centerX, s.top + kFirstLinkTop + 4 * 55 + 12};
        auto notice = engine::newText(&view, "", at.x, at.y, "system", 18);
        notice->name = "storeNotice";
        notice->anchorY = 0;
        notice->setColor(engine::Color::rgb(1, 1, 1));
        notice->alpha = 0;
        notice_ = notice;
    }

    // The app's own pages, filled in with this copy's version, the address feedback goes to and the
    // kind of build (which decides what the About page lists).
    static void openPage(const std::string& title, const std::string& url) {
        const bool browser = engine::rt().platform() && engine::rt().platform()->runsInBrowser();
        nlohmann::json fields = {{"version", config::version},
                                 {"feedbackAddress", config::feedbackAddress},
                                 {"build", browser ? "browser" : "desktop"}};
        goToScreen(kWebViewScene, engine::SceneEffect::SlideFromBottom,
                   {{"title", title}, {"url", url}, {"fields", fields}});
    }

    // The platform's rating page for this app (App Store id, or the Android package for Google Play
    // and Amazon). A desktop has no store: the screen says so.
    static void rateApp() {
        engine::print("show in appStore");
        openStore(ratingAddress(platformName()), "There is no app store on this device to rate Skelmir in.");
    }

    static void moreApps() {
        std::string p = platformName();
        std::string address = p == "ios"       ? config::appStoreDeveloperPage
                              : p == "android" ? config::googlePlayDeveloperPage
                                               : "";
        openStore(address, "There is no app store on this device to show more apps in.");
    }

    // Opens a store's page, or says plainly why nothing opens.
    static void openStore(const std::string& address, const std::string& noStore) {
        if (address.empty()) {
            showNotice(noStore);
            return;
        }
        if (!engine::rt().platform() || !engine::rt().platform()->openURL(address))
            showNotice("The app store could not be opened.");
    }

    static void showNotice(const std::string& text) {
        auto notice = notice_.lock();
        if (!notice || notice->isRemoved()) return;
        notice->setText(text);
        engine::rt().cancelTransitionsOf(notice.get());
        notice->alpha = 1;
        engine::TransitionParams fade;
        fade.delay = kNoticeMs;
        fade.time = 600;
        fade.alpha = 0;
        engine::to(notice, fade);
        engine::print(text);
    }

    static inline std::weak_ptr<engine::Text> notice_;

    DeviceKeys keys_;
    EscapeKey escape_;
};

}  // namespace

std::shared_ptr<engine::Scene> newSettingsScene() { return std::make_shared<SettingsScene>(); }

}  // namespace app
