#pragma once
// What every screen of the app shares: the visible screen's measures, the device keys while a screen
// is shown, going back, and the grey "< Back" button.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/widgets/PushButton.h"

namespace app {

// The real screen in content units (its origin may lie at negative coordinates when letterboxed).
struct VisibleScreen {
    double left = 0, top = 0, width = 750, height = 480;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    double centerX = 375, centerY = 240;  // centre of the content area
};
// The part of the screen where controls can be touched: the real screen less its safe-area insets
// (rounded corners, a notch, the home indicator; none on most screens), as the display metrics give
// it. Every screen lays out against this, so each keeps its controls inside the safe area.
VisibleScreen visibleScreen();
// The whole real screen, insets included: for pictures that may reach under a notch (a map's
// background), never for controls.
VisibleScreen fullScreen();

std::string platformName();
bool isAndroid();

// Screen names.
inline constexpr const char* kMainMenuScene = "scenes.MainMenuScene";
inline constexpr const char* kLateralNavScene = "scenes.LateralNavScene";
inline constexpr const char* kILSScene = "scenes.ILSScene";
inline constexpr const char* kDMEScene = "scenes.DMEScene";
inline constexpr const char* kSettingsScene = "scenes.settingsScene";
inline constexpr const char* kWebViewScene = "scenes.webViewScene";
inline constexpr const char* kExerciseListScene = "scenes.ExerciseListScene";
inline constexpr const char* kExerciseBriefScene = "scenes.ExerciseBriefScene";
// The VOR radial, the NDB bearing and the reading drill, on the VOR/NDB trainer.
inline constexpr const char* kExerciseNavScene = "scenes.ExerciseNavScene";
inline constexpr const char* kExerciseILSScene = "scenes.ExerciseILSScene";
inline constexpr const char* kExerciseWhereScene = "scenes.ExerciseWhereScene";
inline constexpr const char* kExerciseDebriefScene = "scenes.ExerciseDebriefScene";
inline constexpr const char* kProgressScene = "scenes.ProgressScene";

// The Android keys while a screen is fully shown: start in show(Did), stop in hide(Will). On other
// platforms start does nothing. The handler sees the up phase only, with "left" read as "back" and "up"
// as "menu"; every key event is reported as handled while listening, so the system does nothing of its
// own (on Android the back key would leave the app).
class DeviceKeys {
   public:
    ~DeviceKeys() { stop(); }
    void start(std::function<void(const std::string& key)> onKeyUp);
    void stop();
    bool isListening() const { return token_ != nullptr; }

    // "left" -> "back", "up" -> "menu", others unchanged.
    static std::string meaning(const std::string& keyName);

   private:
    std::shared_ptr<int> token_;  // owner of the listener: gone with stop()
    engine::ListenerId id_ = 0;
    engine::Runtime* runtime_ = nullptr;
};

// Escape on a desktop keyboard while a screen is fully shown (Android has its device keys instead):
// start in show(Did), stop in hide(Will). The key is taken in both phases; the handler runs on the
// up phase and says whether it took the key (a screen that did nothing with it lets it go on).
class EscapeKey {
   public:
    ~EscapeKey() { stop(); }
    void start(std::function<bool()> onEscape);
    void stop();
    bool isListening() const { return token_ != nullptr; }

   private:
    std::shared_ptr<int> token_;
    engine::ListenerId id_ = 0;
    engine::Runtime* runtime_ = nullptr;
};

// The view a screen shows now, as the handlers it gives to that view's components know it. The
// screen begins a new one for every view it builds and ends it when the view goes; a handler made
// for one view (forThisView below) then does nothing, so nothing made for an earlier view ever acts
// on a later one.
class CurrentView {
   public:
    void begin() { token_ = std::make_shared<int>(0); }
    void end() { token_.reset(); }
    bool isOn() const { return token_ != nullptr; }
    std::weak_ptr<const void> token() const { return token_; }
    // Whether `view` (a token() taken earlier) is the view now.
    bool is(const std::weak_ptr<const void>& view) const {
        return token_ && !view.owner_before(token_) && !token_.owner_before(view);
    }

   private:
    std::shared_ptr<int> token_;
};

// A handler for a component of `screen`'s current view (`screen->currentView()`): it calls
// fn(*screen, args...) while the screen and that view last, and otherwise does nothing and gives a
// default value (false for a listener that says whether it took an event).
template <class Screen, class Fn>
auto forThisView(const std::shared_ptr<Screen>& screen, Fn fn) {
    std::weak_ptr<Screen> weakScreen = screen;
    std::weak_ptr<const void> view = screen ? screen->currentView().token() : std::weak_ptr<const void>();
    return [weakScreen, view, fn](auto&&... args) {
        auto s = weakScreen.lock();
        using Result = decltype(fn(*s, std::forward<decltype(args)>(args)...));
        if (!s || !s->currentView().is(view)) return Result();
        return fn(*s, std::forward<decltype(args)>(args)...);
    };
}

// Opens a screen by name with an effect; the main menu when the name is empty or unknown.
void goToScreen(const std::string& name, engine::SceneEffect effect, nlohmann::json params = nullptr);
// Back to the screen shown before this one (the menu when there is none), with panelRight.
void goBack();

// Removes the listeners a screen added to `addedTo` (those whose id is still set) when that runtime is
// still the current one, and clears every id either way.
void removeListeners(engine::Runtime* addedTo, std::initializer_list<engine::ListenerId*> ids);

// The app's grey back button "< Back" (id "closeBtn"), 80 by 44, its centre at (x, y).
engine::widgets::PushButtonPtr newGreyBackButton(engine::Group* parent, double x, double y,
                                                 std::function<void()> onBack);

// A column of the app's blue buttons, 250 by 45 and 10 apart, centred on x with the first one's top
// edge at top; releasing one runs its action.
struct ColumnButton {
    std::string id;
    std::string label;
    std::function<void()> action;
};
void newButtonColumn(engine::Group* parent, double x, double top, const std::vector<ColumnButton>& buttons);

}  // namespace app
