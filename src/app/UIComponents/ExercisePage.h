#pragma once
// The look the exercise screens share: a light page under a dark title band, with "< Back" at the
// band's left and room for buttons at its right; white cards; texts in the page's inks; and a row of
// choices of which one is on (the level, the hints switch).
//
// Everything is laid out against the visible screen (clear of notches and rounded corners); the page
// itself reaches under them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"
#include "scenes/SceneKit.h"

namespace app {

namespace page {
inline const engine::Color kPaper = engine::Color::rgb(0.93, 0.94, 0.96);
inline const engine::Color kBand = engine::Color::rgb(0.12, 0.18, 0.29);
inline const engine::Color kCard = engine::Color::rgb(1, 1, 1);
inline const engine::Color kCardEdge = engine::Color::rgb(0.80, 0.82, 0.86);
inline const engine::Color kInk = engine::Color::rgb(0.14, 0.15, 0.18);
inline const engine::Color kMuted = engine::Color::rgb(0.38, 0.40, 0.45);
inline const engine::Color kAccent = engine::Color::rgb(0.10, 0.33, 0.72);
inline const engine::Color kPass = engine::Color::rgb(0.09, 0.48, 0.20);
inline const engine::Color kFail = engine::Color::rgb(0.74, 0.13, 0.10);
inline constexpr double kBandHeight = 56;
inline constexpr double kMargin = 14;
}  // namespace page

// Where a page's content goes, in content units: below the band, inside the margins.
struct PageArea {
    VisibleScreen screen;
    double left = 0, right = 0, top = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// The page, the band with its title and the grey "< Back" (id "closeBtn") at its left.
PageArea newExercisePage(engine::Group& view, const std::string& title, std::function<void()> onBack);
// A blue button in the band, its right edge at `right`; gives the button (its left edge is
// right - width).
engine::widgets::PushButtonPtr newBandButton(engine::Group& view, const PageArea& area, double right,
                                             const std::string& id, const std::string& label, double width,
                                             std::function<void()> action);
// A button of the page (blue, or grey when `grey`), centred at (x, y).
engine::widgets::PushButtonPtr newPageButton(engine::Group& view, double x, double y, const std::string& id,
                                             const std::string& label, double width, bool grey,
                                             std::function<void()> action, double height = 46);
// A white card with a thin edge, its top-left corner at (x, y).
std::shared_ptr<engine::RoundedRect> newCard(engine::Group& parent, double x, double y, double w, double h);
// A text with its top-left corner at (x, y), wrapped to `width` when given.
engine::TextPtr newPageText(engine::Group& parent, const std::string& text, double x, double y, double size,
                            engine::Color colour, bool bold = false, double width = 0);

// The keys of a page while it is fully shown (start in show(Did), stop in hide(Will)): the Android back
// key and Escape on a desktop keyboard run onBack.
class PageKeys {
   public:
    ~PageKeys() { stop(); }
    void start(std::function<void()> onBack);
    void stop();

   private:
    DeviceKeys device_;
    std::shared_ptr<int> token_;
    engine::ListenerId desktop_ = 0;
    engine::Runtime* runtime_ = nullptr;
};

// A row of choices, one of them on: the chosen one in the app's blue, the others light. A tap on one
// that is off turns it on and tells onChange its index. Each choice is named by its id in the tree.
class ChoiceRow : public engine::Group {
   public:
    struct Choice {
        std::string id, label;
    };
    static constexpr double kHeight = 44, kMinWidth = 70;
    static std::shared_ptr<ChoiceRow> create(std::vector<Choice> choices, size_t chosen,
                                             std::function<void(size_t)> onChange);
    size_t chosen() const { return chosen_; }
    void choose(size_t index);
    double rowWidth() const { return width_; }
    engine::Bounds localBounds() const override { return {0, 0, width_, kHeight}; }

   protected:
    ChoiceRow() = default;

   private:
    void paint();
    std::vector<Choice> choices_;
    std::vector<std::shared_ptr<engine::RoundedRect>> faces_;
    std::vector<engine::TextPtr> labels_;
    size_t chosen_ = 0;
    double width_ = 0;
    std::function<void(size_t)> onChange_;
};

}  // namespace app
