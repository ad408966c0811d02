#pragma once
// Start-up of the app on a runtime whose platform is ready: configures the platform, loads the
// settings, registers the screens and transitions, installs the app-wide handlers, opens the menu.
namespace engine {
class Runtime;
}

namespace app {

void start(engine::Runtime& runtime);
// Registers every screen under its name (also used by tests that open screens directly).
void registerScenes(engine::Runtime& runtime);
// Rebuilds the current screen when the visible area changes shape (a resized desktop window).
void installRelayoutOnResize(engine::Runtime& runtime);

}  // namespace app
