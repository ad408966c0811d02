/*
 * Sets up the instruments, the estimate card and the lesson link of the navigation exercises. The
 * card is the part with state: openEstimatePad builds one Estimate, shared by the fields, the
 * number pad and the buttons. A pad press goes through key into the chosen field's text, and
 * refresh then redraws both fields and decides whether Enter may be pressed. Enter turns the texts
 * into numbers and takes the card away before it calls the caller's callback; Cancel makes no
 * call.
 */
#include "scenes/NavExerciseScreens.h"

#include <memory>
#include <optional>
#include <string>

#include "UIComponents/ExercisePage.h"
#include "UIComponents/FullScreenOverlay.h"
#include "UIComponents/KeyGrid.h"
#include "globals.h"

namespace app {

using namespace exercises;

// An exercise not listed here leaves both displays untouched, so a new one needs its own case to
// get its instruments.
void setUpNavExerciseInstruments(const ExerciseStart& s, NavDisplay& nav1, NavDisplay& nav2) {
    switch (s.exercise) {
        case ExerciseId::Hold:
            nav1.setType("HSI");
            nav2.setType("VOR");
            nav1.setOBS(s.course);
            nav2.setOBS(s.course);
            break;
        case ExerciseId::DMEArc:
            nav1.setType("HSI");
            nav2.setType("RMI");
            // The inbound course is the opposite of the radial: toRadial 90 gives 270.
            nav1.setOBS(fix360(s.toRadial + 180));
            break;
        case ExerciseId::TimeDistance:
            nav1.setType("RMI");
            nav2.setType("ADF");
            break;
        default:
            break;
    }
}

}  // namespace app

namespace app {

namespace {

constexpr double kPadKey = 52, kPadGap = 8, kPad = 16;

struct Estimate {
    std::string fields[2];
    int field = 0;
    // Weak, because the card's own Cancel handler holds this Estimate: a strong pointer back would
    // keep both alive.
    std::weak_ptr<engine::Group> card;
    engine::TextPtr values[2];
    std::shared_ptr<engine::RoundedRect> boxes[2];
    engine::widgets::PushButtonPtr enter;
    std::function<void(double, double)> onEnter;
};

// Gives no value for an empty text or a lone point, on which std::stod would throw. Zero is a
// value like any other, so "0" and "0." both let Enter be pressed.
std::optional<double> numberOf(const std::string& s) {
    if (s.empty() || s == ".") return std::nullopt;
    return std::stod(s);
}

void refresh(Estimate& e) {
    for (int i = 0; i < 2; ++i) {
        if (e.values[i]) e.values[i]->setText(e.fields[i].empty() ? "-" : e.fields[i]);
        if (e.boxes[i]) e.boxes[i]->setStrokeColor(i == e.field ? page::kAccent : page::kCardEdge);
        if (e.boxes[i]) e.boxes[i]->setStrokeWidth(i == e.field ? 3 : 1);
    }
    if (e.enter) e.enter->setEnabled(numberOf(e.fields[0]) && numberOf(e.fields[1]));
}

// Keeps a field to five characters with at most one point, so that numberOf can read it. Pressing
// 0, 7, point, 5 gives "0", "7", "7." and "7.5": a lone zero is replaced by the next digit, and a
// point on an empty field becomes "0.".
void key(Estimate& e, const std::string& k) {
    std::string& f = e.fields[e.field];
    if (k == "back") {
        if (!f.empty()) f.pop_back();
    } else if (k == ".") {
        if (f.find('.') == std::string::npos && f.size() < 5) f += f.empty() ? "0." : ".";
    } else if (f.size() < 5) {
        f = f == "0" ? k : f + k;
    }
    refresh(e);
}

}  // namespace

void addEstimateButton(engine::Group& view, double x, double y, std::function<void(double, double)> onEnter) {
    std::weak_ptr<engine::Group> weakView = std::static_pointer_cast<engine::Group>(view.shared_from_this());
    auto b = newPageButton(
        view, x, y, "estimateBtn", "Estimate", 130, false,
        [weakView, onEnter] {
            if (auto v = weakView.lock()) openEstimatePad(*v, onEnter);
        },
        40);
}

void openEstimatePad(engine::Group& view, std::function<void(double, double)> onEnter) {
    // Pressing Estimate again while the card is open does nothing, so what has been typed is kept.
    if (view.findByName("EstimatePad")) return;
    auto e = std::make_shared<Estimate>();
    e->onEnter = std::move(onEnter);
    auto group = engine::newGroup(&view);
    group->name = "EstimatePad";
    e->card = group;
    group->insert(0, FullScreenOverlay::create([](const engine::TapEvent&) {}));
    const VisibleScreen s = visibleScreen();
    // The pad is 3 * 52 + 2 * 8 = 172 wide and the card 48 + 190 + 172 = 410 by 364; on a 750 by
    // 480 screen it starts 170 from the left and 58 from the top.
    const double padW = 3 * kPadKey + 2 * kPadGap, fieldW = 190;
    const double w = std::min(s.width - 24, kPad * 3 + fieldW + padW);
    const double h = kPad * 2 + 30 + 4 * (kPadKey + kPadGap) + 62;
    const double x = s.left + (s.width - w) / 2, y = s.top + std::max(8.0, (s.height - h) / 2);
    auto card = newCard(*group, x, y, w, h);
    card->addTouchListener([](const engine::TouchEvent&) { return true; });
    newPageText(*group, "Your estimate", x + kPad, y + kPad, 18, page::kInk, true)->name = "estimateTitle";

    std::weak_ptr<Estimate> weak = e;
    const char* labels[2] = {"Minutes to station", "Miles to station"};
    const char* ids[2] = {"estimateMinutes", "estimateMiles"};
    for (int i = 0; i < 2; ++i) {
        const double fy = y + kPad + 40 + i * 96;
        newPageText(*group, labels[i], x + kPad, fy, 14, page::kMuted);
        auto box = newCard(*group, x + kPad, fy + 22, fieldW, 56);
        box->name = ids[i];
        box->addTouchListener([weak, i](const engine::TouchEvent& t) {
            if (t.phase == engine::TouchPhase::Ended)
                if (auto en = weak.lock()) {
                    en->field = i;
                    refresh(*en);
                }
            return true;
        });
        e->boxes[i] = box;
        e->values[i] = newPageText(*group, "-", x + kPad + fieldW / 2, fy + 36, 26, page::kInk, true);
        e->values[i]->anchorX = 0.5;
        e->values[i]->name = std::string(ids[i]) + "Value";
    }
    std::vector<KeyGridKey> keys;
    for (const char* k : {"7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0"})
        keys.push_back({std::string("padKey_") + (std::string(k) == "." ? "point" : k), k});
    keys.push_back({"padKeyBack", "\xE2\x8C\xAB"});
    const double px = x + kPad * 2 + fieldW + kPadKey / 2, py = y + kPad + 40 + kPadKey / 2;
    newKeyGrid(*group, keys, px, py, 3, kPadKey, kPadGap, [weak, keys](size_t i) {
        auto en = weak.lock();
        if (!en) return;
        // The last key is known by its place, since its label is a symbol that key would add to
        // the field as text.
        key(*en, i == keys.size() - 1 ? "back" : keys[i].label);
    });
    const double by = y + h - kPad - 23;
    e->enter = newPageButton(*group, x + w - kPad - 65, by, "estimateEnterBtn", "Enter", 130, false, [weak] {
        auto en = weak.lock();
        if (!en) return;
        const auto m = numberOf(en->fields[0]), n = numberOf(en->fields[1]);
        if (!m || !n) return;
        auto done = en->onEnter;
        if (auto c = en->card.lock()) c->removeSelf();
        if (done) done(*m, *n);
    });
    // Once openEstimatePad has returned, this handler holds the lasting strong reference to the
    // Estimate; with a weak one here too, the other handlers would find nothing to lock. The copy
    // in keep lets the Estimate outlast the handler, should removing the card destroy it.
    newPageButton(*group, x + w - kPad - 65 - 140, by, "estimateCancelBtn", "Cancel", 130, true, [e] {
        auto keep = e;
        if (auto c = keep->card.lock()) c->removeSelf();
    });
    refresh(*e);
}

const char* lessonPage(exercises::ExerciseId id) {
    switch (id) {
        case exercises::ExerciseId::Hold:
            return "content/HoldLesson.html";
        case exercises::ExerciseId::DMEArc:
            return "content/ArcLesson.html";
        case exercises::ExerciseId::TimeDistance:
            return "content/WingTipLesson.html";
        case exercises::ExerciseId::WhereAmI:
            return "content/WhereLesson.html";
        default:
            return nullptr;
    }
}

void addLessonButton(engine::Group& view, exercises::ExerciseId id, double x, double y) {
    const char* page = lessonPage(id);
    if (!page) return;
    const std::string title = std::string("Lesson: ") + exercises::exerciseTitle(id);
    // The bare page pointer can be kept because lessonPage returns a string literal; the title is
    // built here, so the handler takes a copy.
    newPageButton(view, x, y, "lessonBtn", "Lesson", 130, true, [title, page] {
        goToScreen(kWebViewScene, engine::SceneEffect::SlideFromBottom, {{"title", title}, {"url", page}});
    });
}

}  // namespace app
