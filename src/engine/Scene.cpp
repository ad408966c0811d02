/*
 * Runs changes of screen. gotoScene places the entering view in the layer and calls the early
 * handlers, a timed transition on clock_ fills the wait, and finishChange calls the late handlers
 * and puts the old view away. changing_ stays set over that whole span, and both gotoScene and
 * reloadCurrent refuse to start during it. Scene objects come from their factories on first use
 * and stay in scenes_, so they outlast the views built for them.
 */
#include "engine/Scene.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

bool Scene::applyDriverField(const std::string& name, const nlohmann::json& value, std::string& why) {
    // Cleared first, so a reason left by an earlier call cannot be reported for this field; an
    // empty why then means the field is unknown.
    refusal_.clear();
    if (setDriverField(name, value)) return true;
    why = refusal_;
    return false;
}

bool Scene::refuseDriverField(const std::string& name, const std::string& why) {
    print((name_.empty() ? std::string("screen") : name_) + ": set " + name + ": " + why);
    refusal_ = why;
    return false;
}

SceneManager::SceneManager(Group& layer) : layer_(layer), clock_(std::make_shared<Group>()) {}

SceneManager::SceneManager(Group& layer, Runtime& runtime)
    : layer_(layer), runtime_(&runtime), clock_(std::make_shared<Group>()) {}

SceneManager::~SceneManager() = default;

// Without a fixed runtime the lookup happens on each call, so the manager follows whichever
// runtime is current then.
Runtime& SceneManager::runtime() const { return runtime_ ? *runtime_ : Runtime::current(); }

void SceneManager::registerScene(const std::string& name, std::function<std::shared_ptr<Scene>()> factory) {
    // Registering a name again replaces the factory only; a scene already made under that name
    // stays in use.
    factories_[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const { return factories_.count(name) > 0; }

Scene* SceneManager::currentScene() const {
    auto it = scenes_.find(current_);
    return it == scenes_.end() ? nullptr : it->second.get();
}

void SceneManager::saveCurrentState() {
    Scene* scene = currentScene();
    if (scene && scene->view()) scene->saveState();
}

std::shared_ptr<Scene> SceneManager::sceneObject(const std::string& name) {
    auto it = scenes_.find(name);
    if (it != scenes_.end()) return it->second;
    auto f = factories_.find(name);
    // An empty factory counts as an unknown name, since calling it would throw.
    if (f == factories_.end() || !f->second) return nullptr;
    // Made once per run: its fields are the screen's own state between entries.
    auto scene = f->second();
    if (!scene) return nullptr;
    // Set after the factory returns, so a scene's constructor still sees an empty name. A null
    // result is not stored, and the next request asks the factory again.
    scene->name_ = name;
    scenes_[name] = scene;
    return scene;
}

bool SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    if (changing_) {
        print("gotoScene: cannot open " + name + " while the change to " + current_ + " is running");
        return false;
    }
    if (!hasScene(name)) {
        print("gotoScene: no such scene: " + name);
        return false;
    }
    if (name == current_) {
        print("gotoScene: " + name + " is already shown");
        return false;
    }
    // Made before any state changes, so a factory that fails leaves the present screen untouched.
    auto scene = sceneObject(name);
    if (!scene) {
        print("gotoScene: the factory of " + name + " made no scene");
        return false;
    }
    std::shared_ptr<Scene> old = current_.empty() ? nullptr : sceneObject(current_);
    std::string oldName = current_;

    changing_ = true;
    if (!oldName.empty()) previous_ = oldName;
    current_ = name;

    // The entering view lies above the leaving one, except in the panel effects where the leaving
    // view slides off and uncovers it.
    bool beneath = options.effect == SceneEffect::PanelRight || options.effect == SceneEffect::PanelDown;
    // A view kept from an earlier visit is shown again without create, so options.params does not
    // reach the screen in that case.
    bool reuse = scene->view_ && !removeOnChange_;
    GroupPtr view = reuse ? scene->view_ : std::make_shared<Group>();
    view->name = name;
    view->x = view->y = 0;
    view->isVisible = true;
    int oldIndex = old && old->view_ ? layer_.indexOf(old->view_.get()) : -1;
    if (beneath && oldIndex >= 0)
        layer_.insert(size_t(oldIndex), view);
    else
        layer_.insert(view);
    scene->view_ = view;
    if (!reuse) scene->create(*view, options.params);

    const Display& d = runtime().display();
    // Moved after create, which therefore lays out a view at 0. With a width of 1500 the view
    // starts at x = 1500 and slides to 0.
    if (options.effect == SceneEffect::SlideFromRight) view->x = d.actualContentWidth;
    if (options.effect == SceneEffect::SlideFromBottom) view->y = d.actualContentHeight;

    scene->show(ScenePhase::Will);
    if (old) old->hide(ScenePhase::Will);

    if (options.effect == SceneEffect::None) {
        // Without an effect the whole change is over before gotoScene returns; with one, true only
        // means that it has started.
        finishChange(oldName, name);
        return true;
    }

    double time = options.time < 0 ? kDefaultTime : options.time;
    TransitionParams p;
    p.time = time;
    p.easing = Easing::OutQuad;
    GroupPtr oldView = old ? old->view_ : nullptr;
    switch (options.effect) {
        case SceneEffect::SlideFromRight:
            p.x = 0;
            runtime().to(view, p);
            break;
        case SceneEffect::SlideFromBottom:
            p.y = 0;
            runtime().to(view, p);
            break;
        case SceneEffect::PanelRight:
            if (oldView) {
                p.x = d.actualContentWidth;
                runtime().to(oldView, p);
            }
            break;
        case SceneEffect::PanelDown:
            if (oldView) {
                p.y = d.actualContentHeight;
                runtime().to(oldView, p);
            }
            break;
        case SceneEffect::None:
            break;
    }
    // Started last, so that the views have their end positions when the change is finished.
    TransitionParams done;
    done.time = time;
    // The previous change left alpha at 1; each wait runs from 0 to 1 again.
    clock_->alpha = 0;
    done.alpha = 1;
    done.onComplete = [this, oldName, name] { finishChange(oldName, name); };
    runtime().to(clock_, std::move(done));
    return true;
}

bool SceneManager::reloadCurrent() {
    if (changing_ || current_.empty()) return false;
    std::shared_ptr<Scene> scene = sceneObject(current_);
    if (!scene || !scene->view_) return false;
    reloading_ = true;
    scene->hide(ScenePhase::Will);
    scene->hide(ScenePhase::Did);
    scene->destroy();
    GroupPtr old = scene->view_;
    // Read before the removal, so the new view returns to the same depth among its siblings; -1
    // puts it on top.
    int index = layer_.indexOf(old.get());
    layer_.remove(old.get());
    GroupPtr view = std::make_shared<Group>();
    view->name = current_;
    layer_.insert(index >= 0 ? size_t(index) : layer_.numChildren(), view);
    scene->view_ = view;
    scene->create(*view, nlohmann::json());
    scene->show(ScenePhase::Will);
    scene->show(ScenePhase::Did);
    reloading_ = false;
    return true;
}

void SceneManager::finishChange(const std::string& oldName, const std::string& newName) {
    std::shared_ptr<Scene> old = oldName.empty() ? nullptr : sceneObject(oldName);
    std::shared_ptr<Scene> scene = sceneObject(newName);
    if (old) old->hide(ScenePhase::Did);
    if (scene && scene->view_) {
        // Puts the view in place even if its slide was cancelled before the clock ran out.
        scene->view_->x = 0;
        scene->view_->y = 0;
    }
    if (scene) scene->show(ScenePhase::Did);
    if (old && old->view_) {
        // Holds the group alive after view_ is reset, so that the pointer given to remove is still
        // valid.
        GroupPtr view = old->view_;
        if (removeOnChange_) {
            old->destroy();
            old->view_.reset();
            // Removing marks the whole view removed: its transitions, timers and focus end with it.
            layer_.remove(view.get());
        } else {
            // A slide still running would move the kept view again after its position is reset
            // below.
            runtime().cancelTransitionsOf(view.get());
            view->isVisible = false;
            view->x = view->y = 0;
        }
    }
    // Cleared last: a gotoScene called from any handler of this change, show(Did) included, is
    // refused.
    changing_ = false;
}

}  // namespace engine
