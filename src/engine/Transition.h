#pragma once
// Animated changes of an object's position, rotation, scale and opacity, and the easing functions.
#include <functional>
#include <optional>

namespace engine {

// Easing: fraction of time in [0, 1] to fraction of change.
enum class Easing { Linear, InQuad, OutQuad, InOutQuad, InExpo, OutExpo, InOutExpo };
double ease(Easing e, double t);

struct TransitionParams {
    double time = 500;  // ms; 0 applies the end values at once
    double delay = 0;   // ms before it starts
    std::optional<double> x, y, rotation, alpha, xScale, yScale;
    Easing easing = Easing::Linear;
    // Called once after the end values are applied; never when cancelled or when the object is gone.
    std::function<void()> onComplete;
};

struct TransitionHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};
struct TimerHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
