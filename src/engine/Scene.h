#pragma once
// Screens and the screen manager. A screen object is made once per run (its fields are the screen's
// module state); its view is built by create on every entry and discarded after every change of
// screen. Handlers run in the order: new.create, new.show(Will), old.hide(Will), transition,
// old.hide(Did), new.show(Did), old.destroy (view discarded).
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/DisplayObject.h"
#include "engine/Transition.h"

namespace engine {

enum class ScenePhase { Will, Did };

class Scene {
   public:
    virtual ~Scene() = default;
    // Build the view; params are those passed by the opening screen (null when none).
    virtual void create(Group& view, const nlohmann::json& params) {
        (void)view;
        (void)params;
    }
    virtual void show(ScenePhase phase) { (void)phase; }
    virtual void hide(ScenePhase phase) { (void)phase; }
    virtual void destroy() {}
    // Writes what the screen writes when it is left (a trainer's set-up, its switches), while it
    // stays on. The screen manager calls it for the current screen when the app is suspended or
    // ends (the window closed, the system ending the app), which would otherwise lose what the user
    // set since the screen was opened. A screen that writes settings in hide(Will) should override
    // this and let hide call it too. Nothing by default.
    virtual void saveState() {}
    // The automation driver's `set NAME VALUE` for a screen's own fields; false when the screen has
    // no such field, or refuses the value (having said why with refuseDriverField).
    virtual bool setDriverField(const std::string& name, const nlohmann::json& value) {
        (void)name;
        (void)value;
        return false;
    }
    // Sets a field as the driver does; false with why (empty: there is no such field).
    bool applyDriverField(const std::string& name, const nlohmann::json& value, std::string& why);

    // The current view (null while the screen is not on).
    const GroupPtr& view() const { return view_; }
    const std::string& sceneName() const { return name_; }

   protected:
    // For setDriverField: why a value is refused (also printed); gives false.
    bool refuseDriverField(const std::string& name, const std::string& why);

   private:
    friend class SceneManager;
    GroupPtr view_;
    std::string name_;
    std::string refusal_;
};

enum class SceneEffect { None, SlideFromRight, SlideFromBottom, PanelRight, PanelDown };

struct SceneOptions {
    SceneEffect effect = SceneEffect::None;
    double time = -1;       // < 0: the platform default
    nlohmann::json params;  // null: none
};

class Runtime;

class SceneManager {
   public:
    // Without a runtime, the current one is used.
    explicit SceneManager(Group& layer);
    SceneManager(Group& layer, Runtime& runtime);
    ~SceneManager();

    static constexpr double kDefaultTime = 500;  // ms, every transition unless given

    void registerScene(const std::string& name, std::function<std::shared_ptr<Scene>()> factory);
    bool hasScene(const std::string& name) const;
    // Opens a screen. Ignored (false, with a diagnostic) for an unknown name or while a change is running.
    bool gotoScene(const std::string& name, SceneOptions options = {});
    // Builds the current screen's view again in place (after the visible area changed size): hide,
    // destroy, create with no parameters, show, without a transition. False while a change runs.
    bool reloadCurrent();
    std::string currentName() const { return current_; }
    // The screen shown before the current one ("" when none).
    std::string previousName() const { return previous_; }
    Scene* currentScene() const;
    // The screen object for a name (made on first use); null for an unknown name.
    std::shared_ptr<Scene> sceneObject(const std::string& name);
    bool isChanging() const { return changing_; }
    // True while reloadCurrent builds the current screen again, from the hide of the old view to the
    // show of the new one. A rebuild only lays the screen out anew: it must not repeat what an entry
    // does once (open the browser, play a sound), and a screen may carry its state across it.
    bool isReloading() const { return reloading_; }
    // Asks the current screen, when its view is up, to write its state (Scene::saveState).
    void saveCurrentState();

    // Screen variables outliving any one screen.
    void setVariable(const std::string& key, nlohmann::json value) { vars_[key] = std::move(value); }
    nlohmann::json getVariable(const std::string& key) const {
        auto it = vars_.find(key);
        return it == vars_.end() ? nlohmann::json() : it->second;
    }

    // Discard the left view after each change (on by default).
    void setRemoveOnSceneChange(bool on) { removeOnChange_ = on; }

   private:
    void finishChange(const std::string& oldName, const std::string& newName);
    Runtime& runtime() const;
    Group& layer_;
    Runtime* runtime_ = nullptr;
    // Carries the change's own transition, so that the change ends even when a screen removes its view.
    GroupPtr clock_;
    std::map<std::string, std::function<std::shared_ptr<Scene>()>> factories_;
    std::map<std::string, std::shared_ptr<Scene>> scenes_;
    std::map<std::string, nlohmann::json> vars_;
    std::string current_, previous_;
    bool changing_ = false;
    bool reloading_ = false;
    bool removeOnChange_ = true;
};

}  // namespace engine
