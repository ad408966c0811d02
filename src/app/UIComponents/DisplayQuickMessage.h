#pragma once
// Short feedback for the whole app: one line of large dark-green text over a screen that fades away by
// itself. There is at most one quick message at a time; showing a new one removes the previous one at
// once, whatever group it is in, and abandons its fade.
#include <memory>
#include <string>

#include "engine/DisplayObject.h"

namespace app {

struct QuickMessageOptions {
    double x = 0, y = 0;  // centre of the text, in the parent's coordinates
    double time = 1000;   // ms of the fade (exponential ease-in: opaque for most of it)
};

// Shows `text` in `parent` (brought to its front) and fades it out; it is removed when the fade ends.
// A null parent prints a diagnostic and shows nothing (the previous message still ends).
void DisplayQuickMessage(engine::Group* parent, const std::string& text, QuickMessageOptions options = {});

// A quick message over whatever screen is on (and the next one, should the screen change meanwhile),
// held for a few seconds so that it can be read, wrapped to the visible width: for what the user must
// know, such as settings or a screenshot that could not be saved.
void DisplayNotice(const std::string& text);
inline constexpr double kNoticeTime = 4000;

// The message on screen now, or null.
std::shared_ptr<engine::Text> currentQuickMessage();

inline const engine::Color kQuickMessageColor = engine::Color::rgb(0.0, 0.45, 0.1);
inline constexpr double kQuickMessageFontSize = 36;

}  // namespace app
