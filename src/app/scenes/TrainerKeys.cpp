/*
 * Turns a key press into one action on the caller's overlays, or a call to leave when nothing
 * takes the key.
 */
#include "scenes/TrainerKeys.h"

#include "UIComponents/HelpScreens.h"
#include "UIComponents/WindControlPanel.h"

namespace app {

namespace {

HelpScreens* openHelp(const TrainerOverlays& o) {
    // Null when the slot is missing, empty or holds slides already removed.
    if (!o.help || !*o.help || (*o.help)->isRemoved()) return nullptr;
    return o.help->get();
}

// Dereferences the slot unchecked, so call it only after openHelp returned non-null.
void closeHelp(const TrainerOverlays& o) {
    (*o.help)->dismiss();
    // Empties the caller's own pointer, since the struct copy still points at it.
    o.help->reset();
}

}  // namespace

void trainerDeviceKey(const std::string& key, TrainerOverlays overlays, const std::function<void()>& leave) {
    if (key == "menu") {
        leave();
    } else if (key == "back") {
        if (HelpScreens* help = openHelp(overlays)) {
            if (help->currentSlide() == help->firstSlide())
                closeHelp(overlays);
            else
                help->gotoPrev();
        } else {
            leave();
        }
    }
}

void trainerEscape(TrainerOverlays overlays, const std::function<void()>& leave) {
    if (openHelp(overlays)) {
        // One layer per press: with both open, the first closes help, the second the wind panel,
        // the third leaves.
        closeHelp(overlays);
    } else if (overlays.windPanel && *overlays.windPanel && (*overlays.windPanel)->isOpen()) {
        (*overlays.windPanel)->close();
        overlays.windPanel->reset();
    } else {
        leave();
    }
}

}  // namespace app
