#include "engine/Transition.h"

#include <cmath>

namespace engine {

// The usual Penner curves over t in [0, 1]; the expo curves hit 0 and 1 exactly at the ends.
double ease(Easing e, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::InQuad:
            return t * t;
        case Easing::OutQuad:
            return -t * (t - 2);
        case Easing::InOutQuad:
            return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Easing::InExpo:
            return std::pow(2.0, 10 * (t - 1));
        case Easing::OutExpo:
            return 1 - std::pow(2.0, -10 * t);
        case Easing::InOutExpo:
            return t < 0.5 ? 0.5 * std::pow(2.0, 20 * t - 10) : 1 - 0.5 * std::pow(2.0, -20 * t + 10);
    }
    return t;
}

}  // namespace engine
