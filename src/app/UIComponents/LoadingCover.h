#pragma once
// A screen whose files are still on their way (a browser page streams all but the menu's after its
// first frame): opening it shows a cover over the screen it is opened from, saying how much has
// come, until they are here and the screen opens; "Cancel" stays where it was. Files that could not
// come (offline before they ever came) are said so, with "Try Again".
#include <functional>

namespace app {

// True when the cover is shown and open() runs once the files are here; false when nothing is
// awaited (the caller opens the screen itself).
bool coverWhileLoading(std::function<void()> open);

}  // namespace app
