/*
 * Shows a plain screen with the given title and a way back. The button and the device back key
 * both end in goBack, so they lead to the same place. The title is kept from construction because
 * the view is built later, in create.
 */
#include "scenes/PlaceholderScene.h"

#include "engine/Runtime.h"
#include "scenes/SceneKit.h"

namespace app {

namespace {

class PlaceholderScene : public engine::Scene {
   public:
    explicit PlaceholderScene(std::string title) : title_(std::move(title)) {}

    void create(engine::Group& view, const nlohmann::json&) override {
        VisibleScreen s = visibleScreen();
        auto bg = engine::newRect(&view, s.left, s.top, s.width, s.height);
        bg->name = "background";
        bg->anchorX = bg->anchorY = 0;
        bg->setFillColor(engine::Color::rgb(0.16, 0.18, 0.22));
        auto title = engine::newText(&view, title_, s.centerX, s.top + 35, "systemBold", 30);
        title->name = "title";
        title->setColor(engine::Color::rgb(1, 1, 1));
        newGreyBackButton(&view, s.left + 60, s.top + 35, [] { goBack(); });
    }
    // Keys are heard only between the end of the opening and the start of the closing, so a back
    // press during the closing cannot ask for a second goBack.
    void show(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Did)
            keys_.start([](const std::string& key) {
                if (key == "back") goBack();
            });
    }
    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) keys_.stop();
    }

   private:
    std::string title_;
    DeviceKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newPlaceholderScene(const std::string& title) {
    return std::make_shared<PlaceholderScene>(title);
}

}  // namespace app
