/*
 * Gives the scenes their screen measures, key listeners, navigation and common buttons. Nearly all
 * of it depends on the engine's current runtime, so the code checks that there is one before using
 * it. The two key classes remember the runtime they registered with, because a listener id means
 * something only there. Navigation runs through goToScreen, which picks a screen that exists and
 * may wait behind a loading cover before the change.
 */
#include "scenes/SceneKit.h"

#include "UIComponents/LoadingCover.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "globals.h"

namespace app {

VisibleScreen visibleScreen() {
    VisibleScreen v;
    // Without a runtime the struct's defaults stand, a 750 by 480 screen, so layout code still
    // gets usable numbers.
    if (!engine::Runtime::hasCurrent()) return v;
    const engine::Display& d = engine::display();
    v.left = d.screenOriginX;
    v.top = d.screenOriginY;
    v.width = d.actualContentWidth;
    v.height = d.actualContentHeight;
    v.centerX = d.contentCenterX();
    v.centerY = d.contentCenterY();
    return v;
}

VisibleScreen fullScreen() {
    VisibleScreen v = visibleScreen();
    if (!engine::Runtime::hasCurrent()) return v;
    const engine::Display& d = engine::display();
    v.left = d.windowOriginX;
    v.top = d.windowOriginY;
    // The insets are added back on both sides: a width of 690 with 30 at each side gives 750. The
    // centre stays that of the content area, as visibleScreen set it.
    v.width = d.actualContentWidth + d.safeLeft + d.safeRight;
    v.height = d.actualContentHeight + d.safeTop + d.safeBottom;
    return v;
}

std::string platformName() {
    if (!engine::Runtime::hasCurrent() || !engine::rt().platform()) return "";
    return engine::rt().platform()->platformName();
}

bool isAndroid() { return platformName() == "android"; }

std::string DeviceKeys::meaning(const std::string& keyName) {
    if (keyName == "left") return "back";
    if (keyName == "up") return "menu";
    return keyName;
}

void DeviceKeys::start(std::function<void(const std::string&)> onKeyUp) {
    stop();
    // Without a runtime platformName is empty and this returns too, so engine::rt() below is
    // reached only when there is one.
    if (!isAndroid()) return;
    token_ = std::make_shared<int>(0);
    runtime_ = &engine::rt();
    id_ = runtime_->addKeyListener(
        [fn = std::move(onKeyUp)](const engine::KeyEvent& e) {
            if (e.phase == engine::KeyPhase::Up && fn) fn(meaning(e.keyName));
            return true;
        },
        token_);
}

void DeviceKeys::stop() {
    if (!token_) return;
    // Only the runtime that the listener was added to knows its id.
    if (engine::Runtime::hasCurrent() && &engine::rt() == runtime_) runtime_->removeListener(id_);
    token_.reset();
    runtime_ = nullptr;
    id_ = 0;
}

void EscapeKey::start(std::function<bool()> onEscape) {
    stop();
    if (isAndroid() || !engine::Runtime::hasCurrent()) return;
    token_ = std::make_shared<int>(0);
    runtime_ = &engine::rt();
    id_ = runtime_->addKeyListener(
        [fn = std::move(onEscape)](const engine::KeyEvent& e) {
            // Other keys are passed on at once. An empty handler counts as having taken Escape.
            if (e.keyName != "escape") return false;
            if (e.phase != engine::KeyPhase::Up) return true;
            return !fn || fn();
        },
        token_);
}

void EscapeKey::stop() {
    if (!token_) return;
    if (engine::Runtime::hasCurrent() && &engine::rt() == runtime_) runtime_->removeListener(id_);
    token_.reset();
    runtime_ = nullptr;
    id_ = 0;
}

void goToScreen(const std::string& name, engine::SceneEffect effect, nlohmann::json params) {
    if (!engine::Runtime::hasCurrent()) return;
    auto& sm = engine::rt().scenes();
    std::string target = name;
    if (target.empty() || !sm.hasScene(target)) {
        if (!target.empty()) engine::print("no such screen: " + target + ", going to the menu");
        target = kMainMenuScene;
    }
    engine::SceneOptions o;
    o.effect = effect;
    o.params = std::move(params);
    // The menu's files are always here; another screen's may still be on their way.
    if (target != kMainMenuScene && coverWhileLoading([target, o] {
            // This may run after the files have arrived, so the runtime is checked again, and
            // target and options are held as copies. When coverWhileLoading returns false, the
            // change is made directly below.
            if (engine::Runtime::hasCurrent()) engine::rt().scenes().gotoScene(target, o);
        }))
        return;
    sm.gotoScene(target, o);
}

void goBack() {
    if (!engine::Runtime::hasCurrent()) return;
    // With no previous screen the name is expected to be empty, which goToScreen turns into the
    // main menu.
    goToScreen(engine::rt().scenes().previousName(), engine::SceneEffect::PanelRight);
}

engine::widgets::PushButtonPtr newGreyBackButton(engine::Group* parent, double x, double y,
                                                 std::function<void()> onBack) {
    engine::widgets::ButtonOptions o;
    o.id = "closeBtn";
    o.label = "< Back";
    o.x = x;
    o.y = y;
    o.width = 80;
    o.height = 44;
    o.fontSize = 22;
    o.look = engine::widgets::ButtonLook::Grey;
    o.minTouchSize = kMinTouchSize;
    o.onRelease = [fn = std::move(onBack)](const engine::widgets::ButtonEvent&) {
        if (fn) fn();
        return true;
    };
    return engine::widgets::newButton(parent, std::move(o));
}

void newButtonColumn(engine::Group* parent, double x, double top, const std::vector<ColumnButton>& buttons) {
    constexpr double kWidth = 250, kHeight = 45, kGap = 10;
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::widgets::ButtonOptions o;
        o.id = buttons[i].id;
        o.label = buttons[i].label;
        o.x = x;
        // Buttons are placed by their centres: with top at 100 the first is at 122.5 and the
        // second, 45 + 10 further down, at 177.5.
        o.y = top + kHeight / 2 + double(i) * (kHeight + kGap);
        o.width = kWidth;
        o.height = kHeight;
        o.cornerRadius = 5;
        o.fontSize = 22;
        o.look = engine::widgets::ButtonLook::Blue;
        o.minTouchSize = kMinTouchSize;
        o.onRelease = [fn = buttons[i].action](const engine::widgets::ButtonEvent&) {
            if (fn) fn();
            return true;
        };
        engine::widgets::newButton(parent, std::move(o));
    }
}

void removeListeners(engine::Runtime* addedTo, std::initializer_list<engine::ListenerId*> ids) {
    // The pointer is only compared here, and used only if it is the current runtime, so one that
    // has gone is not touched. An id of 0 means no listener, and clearing it makes a second call
    // harmless.
    const bool current = addedTo && engine::Runtime::hasCurrent() && &engine::rt() == addedTo;
    for (engine::ListenerId* id : ids) {
        if (current && *id) addedTo->removeListener(*id);
        *id = 0;
    }
}

}  // namespace app
