/*
 * Places one button per key, row by row, and routes their releases to a single callback with the
 * key's index.
 */
#include "UIComponents/KeyGrid.h"

#include "UIComponents/ExercisePage.h"

namespace app {

double newKeyGrid(engine::Group& parent, const std::vector<KeyGridKey>& keys, double x, double y, int columns,
                  double key, double gap, std::function<void(size_t)> onKey) {
    if (columns < 1) columns = 1;
    // The buttons share one callback object, which lives as long as a button's handler holds it.
    auto shared = std::make_shared<std::function<void(size_t)>>(std::move(onKey));
    for (size_t i = 0; i < keys.size(); ++i) {
        const double kx = x + double(i % size_t(columns)) * (key + gap);
        const double ky = y + double(i / size_t(columns)) * (key + gap);
        newPageButton(
            parent, kx, ky, keys[i].id, keys[i].label, key, true,
            [shared, i] {
                if (*shared) (*shared)(i);
            },
            key);
    }
    // Rounds up: 26 keys in 7 columns take (26 + 6) / 7 = 4 rows.
    const size_t rows = (keys.size() + size_t(columns) - 1) / size_t(columns);
    return rows ? double(rows) * (key + gap) - gap : 0;
}

}  // namespace app
