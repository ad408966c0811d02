// The main menu: the hub from which every screen is opened and to which every back control leads.
#include <algorithm>
#include <iterator>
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
    {"lateralNavBtn", "VOR/NDB Trainer", kLateralNavScene},
    {"ILSBtn", "ILS Trainer", kILSScene},
    {"DMEBtn", "DME Visualizer", kDMEScene},
    {"exercisesBtn", "Exercises", kExerciseListScene},
    {"settingsBtn", "Settings", kSettingsScene},
};

constexpr double kLogoTop = 18;  // below the visible top edge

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
        title->y = logo->y + 57 + 6;
        title->setColor(kTitleGreen);

        auto ver = engine::newText(&view, "Ver. " + config::version, s.centerX, 0, "LCDMono", 20);
        ver->name = "versionLine";
        ver->anchorY = 0;
        ver->y = title->y + title->height() + 4;
        ver->setColor(kTitleGreen);

        // The column 50 below the title block where the screen has room for it, closer where it has
        // not, so that it always stands clear of the footer.
        constexpr double kButtonsHeight = std::size(kEntries) * 55 - 10, kFooterClear = 14;
        const double footerTop = s.bottom() - 10 - engine::measureText("system", 18, config::legalNotice).height;
        const double below = ver->y + ver->height();
        double top = below + std::clamp(footerTop - kFooterClear - kButtonsHeight - below, 16.0, 50.0);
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
