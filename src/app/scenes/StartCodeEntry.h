#pragma once
// The start code typed on the exercise list: a card over the screen with the code so far, a key pad
// of the code's 32 letters (the keyboard types too: letters, digits, Backspace, Enter, Escape), "Open"
// and "Cancel". A code that cannot be read says why under it and stays for mending; one that reads
// opens the brief of that very start (exercise, level and seed).
#include <functional>

#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"
#include "exercises/StartCode.h"
#include "scenes/ExerciseFlow.h"

namespace app {

// The button on the list's choice row that opens it, at (x, y) (its top-left corner); gives its width.
double addStartCodeButton(engine::Group& view, double x, double y);
// Opens the card over `view` (the list's); `onOpen` gets the start read.
void openStartCodeEntry(engine::Group& view, std::function<void(const exercises::StartRef&)> onOpen);

// The code of an attempt's start ("K7Q-2M9-XD4").
std::string startCodeOf(const AttemptKey& key);

// The link that opens that start on this page (the page's own address with "?start=" and the code);
// empty where the app is not a page.
std::string startLinkOf(const AttemptKey& key);
// "Copy link" on a page, "Copy code" elsewhere, in the page's band with its right edge at `right`. A
// tap puts the link (or the code) on the clipboard and says so under the band at the right: "Copied"
// only when the clipboard took it, otherwise that it could not copy, with the link or code to type
// (a tap on that note puts it away).
engine::widgets::PushButtonPtr addCopyStartButton(engine::Group& view, const AttemptKey& key, double right);
inline constexpr double kCopyButtonWidth = 130;

// The start named by the query of the address the app was opened from ("?start=K7Q-2M9-XD4"):
// opens its brief and says true. A code that cannot be read is told in a notice (false, and the
// caller opens the menu); no code, nothing (false).
bool openStartOfLink(const std::string& query);

// The brief of a start read from a code (or from a link): the level and seed of the code.
void openStartFromCode(const exercises::StartRef& start);

}  // namespace app
