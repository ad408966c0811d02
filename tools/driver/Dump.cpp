#include "Dump.h"

#include <cmath>

namespace driver {

namespace {

// Keeps dumps readable: 12.000000001 prints as 12. A value that is not a number or is infinite is
// written as the text "NaN", "Infinity" or "-Infinity" so that a reader sees it (JSON has no such
// number, and the serialiser would quietly write null).
nlohmann::json tidy(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;
}

// Published state may hold numbers of any kind: mark the non-finite ones the same way.
void markNonFinite(nlohmann::json& j) {
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (!std::isfinite(v)) j = tidy(v);
    } else if (j.is_structured()) {
        for (auto& member : j) markNonFinite(member);
    }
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
    // What takes touches or taps, so that a script (or the monkey) can find the live controls.
    if (obj.hasTouchListeners()) j["touchable"] = true;
    if (obj.hasTapListeners()) j["tappable"] = true;
    obj.describe(j);
    if (obj.stateProvider) {
        try {
            j["state"] = obj.stateProvider();
            markNonFinite(j["state"]);
        } catch (const std::exception& e) {
            j["state"] = {{"error", e.what()}};
        }
    }
    if (withChildren) {
        if (auto* g = dynamic_cast<const engine::Group*>(&obj)) {
            nlohmann::json kids = nlohmann::json::array();
            for (const auto& ch : g->children()) kids.push_back(dumpObject(*ch, true));
            j["children"] = std::move(kids);
        }
    }
    return j;
}

}  // namespace driver
