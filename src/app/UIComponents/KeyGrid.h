#pragma once
// A grid of square keys (grey page buttons) for typing on screen: the start code's letters, the
// number pad of an estimate. Each key is named by its id ("codeKey_A"), and tells `onKey` its index.
#include <functional>
#include <string>
#include <vector>

#include "engine/DisplayObject.h"

namespace app {

struct KeyGridKey {
    std::string id, label;
};

// Lays the keys out in rows of `columns` from the centre of the first key at (x, y); gives the
// grid's height.
double newKeyGrid(engine::Group& parent, const std::vector<KeyGridKey>& keys, double x, double y, int columns,
                  double key, double gap, std::function<void(size_t)> onKey);

}  // namespace app
