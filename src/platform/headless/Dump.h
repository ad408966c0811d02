#pragma once
// The display tree as JSON for the automation driver and tests.
#include <nlohmann/json.hpp>

#include "engine/DisplayObject.h"

namespace platform {

// With children = false only the object itself (and its state).
nlohmann::json dumpObject(const engine::DisplayObject& obj, bool children = true);

}  // namespace platform
