#pragma once
// The display tree as JSON: what the automation driver answers to `dump`, and the browser build's
// query too (which answers as the driver does); tests read it as well.
#include <nlohmann/json.hpp>

#include "engine/DisplayObject.h"

namespace driver {

// With children = false only the object itself (and its state).
nlohmann::json dumpObject(const engine::DisplayObject& obj, bool children = true);

}  // namespace driver
