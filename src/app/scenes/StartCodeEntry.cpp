/*
 * Lets the user type a start code into a card over the screen, and shares the code or link of an
 * existing start. Pad taps and key presses both go through type, erase and submit, which work on
 * one shared Entry; refresh brings the shown code and the Open button in line with it. A code that
 * parses closes the card and goes to the callback. The list's button passes openStartFromCode,
 * which a link's query also reaches, so both end in openBrief. Copying runs the other way, from an
 * attempt key to a link or bare code, and a note tells the result.
 */
#include "scenes/StartCodeEntry.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/ExercisePage.h"
#include "UIComponents/FullScreenOverlay.h"
#include "UIComponents/KeyGrid.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "scenes/ExerciseFlow.h"

namespace app {

using namespace exercises;

namespace {

constexpr const char* kLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr double kKey = 44, kKeyGap = 6, kCardPad = 16, kMaxCardWidth = 700;

// The entry's state, kept by the card's group for as long as it is shown.
struct Entry {
    std::string typed;  // the code's characters, without dashes
    // Weak because the group's Cancel button holds the entry: a strong pointer back would keep
    // both alive.
    std::weak_ptr<engine::Group> card;
    engine::TextPtr text, error;
    engine::widgets::PushButtonPtr open;
    std::function<void(const StartRef&)> onOpen;
    bool shown = true;
    bool swallowUp = false;  // closed by a key going down: its coming up is the card's too
};

// Places not yet typed show as underscores, with a dash before the fourth and seventh: with nine
// places, "K7Q2" gives K7Q-2__-___.
std::string shown(const std::string& typed) {
    std::string out;
    for (int i = 0; i < kStartCodeLength; ++i) {
        if (i == 3 || i == 6) out += '-';
        out += i < int(typed.size()) ? typed[size_t(i)] : '_';
    }
    return out;
}

void refresh(Entry& e) {
    if (e.text) e.text->setText(shown(e.typed));
    if (e.open) e.open->setEnabled(int(e.typed.size()) == kStartCodeLength);
}

// The flags are set before the card goes, because the key listener outlives it and reads them to
// decide whether to pass keys on.
void close(const std::shared_ptr<Entry>& e, bool byKey = false) {
    e->shown = false;
    e->swallowUp = byKey;
    if (auto c = e->card.lock()) c->removeSelf();
}

// A full code drops further characters before the error is cleared, so after a refused code the
// message stays until something is erased.
void type(Entry& e, char c) {
    if (int(e.typed.size()) >= kStartCodeLength) return;
    e.typed += c;
    if (e.error) e.error->setText("");
    refresh(e);
}

void erase(Entry& e) {
    if (!e.typed.empty()) e.typed.pop_back();
    if (e.error) e.error->setText("");
    refresh(e);
}

// Enter comes here without the Open button's length check, so a short code is left to
// parseStartCode to judge. On an error the typed characters and the card stay.
void submit(const std::shared_ptr<Entry>& e, bool byKey = false) {
    const auto r = parseStartCode(e->typed);
    if (!r.start) {
        if (e->error) e->error->setText(r.error);
        return;
    }
    // Copied out so that the call does not depend on the entry; it runs last, when the card is
    // already gone.
    auto onOpen = e->onOpen;
    close(e, byKey);
    if (onOpen) onOpen(*r.start);
}

}  // namespace

double addStartCodeButton(engine::Group& view, double x, double y) {
    constexpr double kWidth = 120;
    std::weak_ptr<engine::Group> weakView = std::static_pointer_cast<engine::Group>(view.shared_from_this());
    newPageButton(
        view, x + kWidth / 2, y + ChoiceRow::kHeight / 2, "startCodeBtn", "Start code", kWidth, true,
        [weakView] {
            if (auto v = weakView.lock()) openStartCodeEntry(*v, openStartFromCode);
        },
        ChoiceRow::kHeight);
    return kWidth;
}

void openStartCodeEntry(engine::Group& view, std::function<void(const StartRef&)> onOpen) {
    // While a card is up, a second call does nothing and its onOpen is dropped.
    if (view.findByName("StartCodeEntry")) return;
    auto e = std::make_shared<Entry>();
    e->onOpen = std::move(onOpen);
    auto group = engine::newGroup(&view);
    group->name = "StartCodeEntry";
    e->card = group;
    // The empty tap handler means that a tap beside the card does not close it.
    group->insert(0, FullScreenOverlay::create([](const engine::TapEvent&) {}));

    const VisibleScreen s = visibleScreen();
    const double w = std::min(kMaxCardWidth, s.width - 24);
    // As many keys as fit, but at least six. With w = 700, (700 - 32 + 6) / 50 gives 13 columns,
    // so the 33 keys take 3 rows and padW is 644.
    const int columns = std::max(6, int((w - 2 * kCardPad + kKeyGap) / (kKey + kKeyGap)));
    const int keys = 32 + 1;  // the letters and the backspace
    const int rows = (keys + columns - 1) / columns;
    const double padW = columns * (kKey + kKeyGap) - kKeyGap;
    // These terms must match the offsets used below: the pad starts 104 under the padding and ends
    // at 98 + rows * 50, which leaves 10 above the 46 high button strip. Three rows make 336.
    const double h = kCardPad + 24 + 10 + 40 + 24 + rows * (kKey + kKeyGap) + 10 + 46 + kCardPad;
    const double x = s.left + (s.width - w) / 2, y = s.top + std::max(8.0, (s.height - h) / 2);
    auto card = newCard(*group, x, y, w, h);
    card->addTouchListener([](const engine::TouchEvent&) { return true; });
    newPageText(*group, "Start code", x + kCardPad, y + kCardPad, 18, page::kInk, true)->name = "codeTitle";
    auto hint =
        newPageText(*group, "The code of a start, from a debrief or your instructor.", x + kCardPad + 120,
                    y + kCardPad + 4, 13, page::kMuted, false, w - 2 * kCardPad - 120);
    hint->name = "codeHint";
    e->text = newPageText(*group, shown(""), x + w / 2, y + kCardPad + 34, 32, page::kInk, true);
    e->text->anchorX = 0.5;
    e->text->name = "codeText";
    e->error = newPageText(*group, "", x + w / 2, y + kCardPad + 78, 14, page::kFail, false);
    e->error->anchorX = 0.5;
    e->error->name = "codeError";

    const double padX = x + (w - padW) / 2 + kKey / 2, padY = y + kCardPad + 104 + kKey / 2;
    // The entry holds the Open button, so a strong capture in that button's callback would form a
    // cycle.
    std::weak_ptr<Entry> weak = e;
    std::vector<KeyGridKey> pad;
    for (int i = 0; i < 32; ++i)
        pad.push_back({std::string("codeKey_") + kLetters[i], std::string(1, kLetters[i])});
    pad.push_back({"codeKeyBack", "\xE2\x8C\xAB"});
    newKeyGrid(*group, pad, padX, padY, columns, kKey, kKeyGap, [weak](size_t i) {
        auto en = weak.lock();
        if (!en) return;
        if (i < 32)
            type(*en, kLetters[i]);
        else
            erase(*en);
    });
    const double by = y + h - kCardPad - 23;
    e->open = newPageButton(*group, x + w - kCardPad - 70, by, "codeOpenBtn", "Open", 140, false, [weak] {
        if (auto en = weak.lock()) submit(en);
    });
    // The entry lives as long as its card: the card's Cancel keeps it.
    newPageButton(*group, x + w - kCardPad - 70 - 150, by, "codeCancelBtn", "Cancel", 140, true, [e] {
        // Removing the card can destroy this callback and its captured e while close still uses it
        // by reference; the local copy keeps the entry alive until close returns.
        auto keep = e;
        close(keep);
    });
    refresh(*e);

    // The keyboard types too, while the card is up; nothing else hears the keys meanwhile (nor the
    // release of the key that closed it). The listener lasts as long as the screen's view.
    if (engine::Runtime::hasCurrent()) {
        engine::rt().addKeyListener(
            [e](const engine::KeyEvent& k) {
                if (!e->shown) {
                    // Enter going down submits and sets swallowUp; its release is taken here once,
                    // and later keys pass on.
                    if (k.phase != engine::KeyPhase::Down && e->swallowUp) {
                        e->swallowUp = false;
                        return true;
                    }
                    return false;
                }
                if (k.phase != engine::KeyPhase::Down) return true;
                const std::string& n = k.keyName;
                if (n == "escape" || n == "back") {
                    close(e, true);
                } else if (n == "enter") {
                    submit(e, true);
                } else if (n == "deleteBack") {
                    erase(*e);
                } else if (n.size() == 1) {
                    // The cast matters because toupper is undefined for negative char values.
                    char c = char(std::toupper(static_cast<unsigned char>(n[0])));
                    if (c == 'O') c = '0';
                    if (c == 'I' || c == 'L') c = '1';
                    if (std::string(kLetters).find(c) != std::string::npos) type(*e, c);
                }
                return true;
            },
            view.shared_from_this());
    }
}

std::string startCodeOf(const AttemptKey& key) { return startCode({key.exercise, key.level, key.seed}); }

// No runtime, no platform and an empty page address all give an empty string, which
// addCopyStartButton takes as the sign to offer the bare code.
std::string startLinkOf(const AttemptKey& key) {
    if (!engine::Runtime::hasCurrent() || !engine::rt().platform()) return {};
    const std::string page = engine::rt().platform()->pageAddress();
    return page.empty() ? std::string() : page + "?start=" + startCodeOf(key);
}

namespace {

constexpr double kNoteWidth = 330, kNotePad = 10;

// The note under the band that says how the copy went; a new copy replaces it.
void showCopyNote(engine::Group& view, bool copied, const std::string& what, bool link) {
    if (auto* old = view.findByName("copyStatus")) old->removeSelf();
    const VisibleScreen s = visibleScreen();
    auto note = engine::newGroup(&view);
    note->name = "copyStatus";
    const std::string text =
        copied ? std::string("Copied ") + (link ? "the link " : "the start code ") + what + "."
               : std::string("Could not copy. ") + (link ? "Type the link " : "Type the code ") + what +
                     (link ? "" : " in the list's Start code card.");
    // Wide enough for the link or code on one line: the words wrap, a link does not.
    double longest = 0;
    {
        // Measured with the same size and weight as the note's text, then removed; the full stop
        // is counted because it can follow the link on its line.
        auto probe = newPageText(*note, what + ".", 0, 0, 14, page::kInk, true);
        longest = probe->width();
        probe->removeSelf();
    }
    // A 400 wide link asks for 400 + 20 + 2 = 422, a short code gets 330, and the screen less its
    // margins caps both.
    const double w = std::min(std::max(kNoteWidth, longest + 2 * kNotePad + 2), s.width - 2 * page::kMargin);
    const double x = s.right() - page::kMargin - w, y = s.top + page::kBandHeight + 6;
    auto words = newPageText(*note, text, x + kNotePad, y + kNotePad, 14, copied ? page::kPass : page::kFail,
                             true, w - 2 * kNotePad);
    words->name = "copyStatusText";
    // A finger's height at least: a tap on it puts it away.
    const double h = std::max(kMinTouchSize + 4, words->height() + 2 * kNotePad);
    words->y = y + (h - words->height()) / 2;
    auto card = newCard(*note, x, y, w, h);
    card->name = "copyStatusCard";
    // The card's height depends on the wrapped words, so it is made after them and must be put
    // beneath them here.
    note->insert(0, card);
    std::weak_ptr<engine::Group> weak = note;
    card->addTapListener([weak](const engine::TapEvent&) {
        if (auto n = weak.lock()) n->removeSelf();
        return true;
    });
}

}  // namespace

engine::widgets::PushButtonPtr addCopyStartButton(engine::Group& view, const AttemptKey& key, double right) {
    const VisibleScreen s = visibleScreen();
    const bool onPage = !startLinkOf(key).empty();
    std::weak_ptr<engine::Group> weakView = std::static_pointer_cast<engine::Group>(view.shared_from_this());
    return newPageButton(view, right - kCopyButtonWidth / 2, s.top + page::kBandHeight / 2, "copyStartBtn",
                         onPage ? "Copy link" : "Copy code", kCopyButtonWidth, true, [weakView, key] {
                             const std::string link = startLinkOf(key);
                             const std::string what = link.empty() ? startCodeOf(key) : link;
                             // Holds the view weakly, so an answer that comes after the screen has
                             // gone shows nothing.
                             auto done = [weakView, what, isLink = !link.empty()](bool ok) {
                                 if (auto v = weakView.lock()) showCopyNote(*v, ok, what, isLink);
                             };
                             if (auto* p = engine::rt().platform())
                                 p->copyText(what, done);
                             else
                                 done(false);
                         });
}

bool openStartOfLink(const std::string& query) {
    const auto code = startCodeInQuery(query);
    if (!code) return false;
    const auto r = parseStartCode(*code);
    if (!r.start) {
        // The notice runs after this function has returned, so the lambda needs its own copy of
        // the reason.
        const std::string why = r.error;
        // After the menu is up: the notice shows over it.
        engine::performWithDelay(
            600, [why] { DisplayNotice("The link's start code could not be read. " + why + "."); });
        return false;
    }
    openStartFromCode(*r.start);
    return true;
}

void openStartFromCode(const StartRef& start) {
    // Only these three fields come from the code; the rest of the key keeps its defaults.
    AttemptKey key;
    key.exercise = start.exercise;
    key.level = start.level;
    key.seed = start.seed;
    openBrief(key);
}

}  // namespace app
