/*
 * Builds a JSON picture of a display object, recursing through a group's children when asked.
 * Local values stand beside those in content coordinates, and nearly all numbers pass through one
 * rounding helper so that dumps stay short and comparable.
 */
#include "platform/headless/Dump.h"

#include <cmath>

namespace platform {

namespace {

// Keeps dumps readable: 12.000000001 prints as 12.
double tidy(double v) {
    // JSON has no NaN or infinity, so such a value is written as 0.
    if (!std::isfinite(v)) return 0;
    double r = std::round(v * 1e6) / 1e6;
    // A tiny negative such as -0.0000001 rounds to -0, which equals 0 and leaves here without its
    // sign.
    return r == 0 ? 0 : r;
}

}  // namespace

nlohmann::json dumpObject(const engine::DisplayObject& obj, bool withChildren) {
    nlohmann::json j = nlohmann::json::object();
    j["type"] = engine::typeName(obj.type());
    if (!obj.name.empty()) j["name"] = obj.name;
    j["x"] = tidy(obj.x);
    j["y"] = tidy(obj.y);
    j["rotation"] = tidy(obj.rotation);
    j["xScale"] = tidy(obj.xScale);
    j["yScale"] = tidy(obj.yScale);
    j["alpha"] = tidy(obj.alpha);
    j["isVisible"] = obj.isVisible;
    engine::Point c = obj.localToContent(0, 0);
    j["contentX"] = tidy(c.x);
    j["contentY"] = tidy(c.y);
    j["contentRotation"] = tidy(obj.contentRotation());
    j["effectiveAlpha"] = tidy(obj.effectiveAlpha());
    j["effectiveVisible"] = obj.effectiveVisible();
    bool isGroup = obj.type() == engine::ObjType::Group;
    if (!isGroup) {
        j["width"] = tidy(obj.width());
        j["height"] = tidy(obj.height());
    } else {
        auto b = obj.localBounds();
        j["width"] = tidy(b.width());
        j["height"] = tidy(b.height());
    }
    obj.describe(j);
    if (obj.stateProvider) {
        // A provider that throws a standard exception costs only its own state entry; the rest of
        // the tree is still dumped.
        try {
            j["state"] = obj.stateProvider();
        } catch (const std::exception& e) {
            j["state"] = {{"error", e.what()}};
        }
    }
    if (withChildren) {
        // An empty group gets an empty array, while other objects have no "children" key.
        if (auto* g = dynamic_cast<const engine::Group*>(&obj)) {
            nlohmann::json kids = nlohmann::json::array();
            for (const auto& ch : g->children()) kids.push_back(dumpObject(*ch, true));
            j["children"] = std::move(kids);
        }
    }
    return j;
}

}  // namespace platform
