#pragma once
// Events the runtime delivers: touches (with phases and ids), taps (with a tap count), keys, sensor
// reports, orientation, system events and the per-frame tick.
#include <string>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* phaseName(TouchPhase p);

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    double x = 0, y = 0;              // content coordinates
    double xStart = 0, yStart = 0;    // where the touch began
    double time = 0;                  // ms since start
    DisplayObject* target = nullptr;  // the object whose listener is being called
};

struct TapEvent {
    int numTaps = 1;
    double x = 0, y = 0;
    double time = 0;
    DisplayObject* target = nullptr;
    int touchId = 0;
    // Touches are numbered as they begin, from 1 (Runtime::touchesBegun): something made when n touches
    // had begun knows that a tap with a touchNumber of n or less began before it existed.
    long long touchNumber = 0;
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
    KeyPhase phase = KeyPhase::Down;
    std::string keyName;
};

struct AccelerometerEvent {
    double xGravity = 0, yGravity = 0, zGravity = 0;
    double deltaTime = 0;  // seconds since the previous report
};

struct OrientationEvent {
    std::string
        type;  // "landscapeLeft", "landscapeRight", "portrait", "portraitUpsideDown", "faceUp", "faceDown"
};

struct SystemEvent {
    std::string type;  // "applicationStart", "applicationExit", "applicationSuspend", "applicationResume"
};

struct FrameEvent {
    double time = 0;  // ms since start
};

}  // namespace engine
