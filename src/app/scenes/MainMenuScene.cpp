// The main menu: the hub from which every screen is opened and to which every back control leads.
#include <map>
#include <vector>

#include "config.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

const engine::Color kTitleGreen = engine::Color::rgb(0.05, 0.32, 0.16);
const engine::Color kFooterGrey = engine::Color::rgb(0.25, 0.27, 0.30);

struct MenuEntry {
    const char* id;
    const char* label;
    const char* screen;
};
const MenuEntry kEntries[] = {
    {"exercisesBtn", "Exercises", kExerciseListScene},
    {"lateralNavBtn", "VOR/NDB Trainer", kLateralNavScene},
    {"ILSBtn", "ILS Trainer", kILSScene},
    {"DMEBtn", "DME Visualizer", kDMEScene},
    {"settingsBtn", "Settings", kSettingsScene},
};

// Five buttons fit above the footer on the lowest screen (480 high) with the title block drawn close
// together near the top; the four that were there before "Exercises" keep their places.
constexpr double kLogoTop = 6;  // below the visible top edge
constexpr double kTitleBelowLogo = 2, kVersionBelowTitle = 2, kColumnBelowVersion = 13;

class MainMenuScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json&) override {
        VisibleScreen s = visibleScreen();

        // Background: the gradient over the whole real screen, the faint world map from its top-left
        // corner and the faint compass rose in the middle of the content area.
        // (A unit past each edge, so that no soft edge shows at the screen's border.)
        auto grad = engine::newImage(&view, "images/mainMenuBGGrad.png", s.width + 2, s.height + 2);
        grad->name = "menuBackground";
        grad->anchorX = grad->anchorY = 0;
        grad->x = s.left - 1;
        grad->y = s.top - 1;
        auto map = engine::newImage(&view, "images/worldMapBG.png");
        map->name = "worldMap";
        map->anchorX = map->anchorY = 0;
        map->x = s.left;
        map->y = s.top;
        map->alpha = 0.15;
        auto rose = engine::newImage(&view, "images/compasRoseMenuBG.png");
        rose->name = "compassRose";
        rose->x = s.centerX;
        rose->y = s.centerY;
        rose->alpha = 0.15;

        auto logo = engine::newImage(&view, "images/zelmarLogo.png", 195, 57);
        logo->name = "logo";
        logo->anchorY = 0;
        logo->x = s.centerX;
        logo->y = s.top + kLogoTop;
        logo->addTapListener([](const engine::TapEvent&) {
            if (engine::rt().platform()) engine::rt().platform()->openURL(config::makerWebsite);
            return true;
        });

        auto title = engine::newText(&view, "Skelmir", s.centerX, 0, "LCDMono", 48);
        title->name = "title";
        title->anchorY = 0;
        title->y = logo->y + 57 + kTitleBelowLogo;
        title->setColor(kTitleGreen);

        auto ver = engine::newText(&view, "Ver. " + config::version, s.centerX, 0, "LCDMono", 20);
        ver->name = "versionLine";
        ver->anchorY = 0;
        ver->y = title->y + title->height() + kVersionBelowTitle;
        ver->setColor(kTitleGreen);

        double top = ver->y + ver->height() + kColumnBelowVersion;
        std::vector<ColumnButton> buttons;
        for (const MenuEntry& e : kEntries) {
            std::string screen = e.screen;
            buttons.push_back(
                {e.id, e.label, [screen] { goToScreen(screen, engine::SceneEffect::SlideFromRight); }});
        }
        newButtonColumn(&view, s.centerX, top, buttons);

        auto footer = engine::newText(&view, config::legalNotice, s.centerX, 0, "system", 18);
        footer->name = "footer";
        footer->anchorY = 1;
        footer->y = s.bottom() - 10;
        footer->setColor(kFooterGrey);
    }

    void show(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Did) return;
        // Android only (DeviceKeys does nothing elsewhere): back leaves the app.
        keys_.start([](const std::string& key) {
            if (key != "back") return;
            engine::performWithDelay(100, [] {
                if (engine::Runtime::hasCurrent() && engine::rt().platform())
                    engine::rt().platform()->requestExit();
            });
        });
    }

    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    DeviceKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newMainMenuScene() { return std::make_shared<MainMenuScene>(); }

}  // namespace app
