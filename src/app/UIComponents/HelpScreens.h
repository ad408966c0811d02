#pragma once
// The help of the trainer screens: a full-screen, modal slide show of seven pictures that explain the
// controls and instruments. "Prev" and "Next" page through them and wrap around at both ends; the
// close mark removes the whole view. While the view exists it takes every touch and tap, so nothing
// beneath it can be used.
//
// The caller makes a view (it shows slide 1, or the first slide about the caller's screen) and inserts it
// above everything else in its own group.
// A view removed by its close mark or by dismiss() reports isRemoved().
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplayObject.h"
#include "engine/widgets/PushButton.h"

namespace app {

class HelpScreens : public engine::Group {
   public:
    // A view showing slide `firstSlide` (1 to totalSlides(); anything else is slide 1), the first of
    // those about the screen it is opened on: "Prev" from it goes on to the others.
    static std::shared_ptr<HelpScreens> create(int firstSlide = 1);
    static constexpr int kILSFirstSlide = 7;  // the ILS trainer's slide

    // The slide files in order ("content/helpImages/SkelmirHelp1.jpg" ...).
    static const std::vector<std::string>& slidePaths();
    static int totalSlides() { return int(slidePaths().size()); }
    static constexpr double kSlideDrop = 15;  // the slide's centre lies this far below the content centre

    void gotoPrev();
    void gotoNext();
    void dismiss();
    // Prints "slide:" and the number, and gives the number (1 to totalSlides()).
    int currentSlide() const;
    // The same number without the diagnostic.
    int slideNumber() const { return current_; }
    // The slide the view opened on; the back key on it closes the view.
    int firstSlide() const { return first_; }

    engine::RectShape* backdrop() const { return backdrop_.get(); }
    engine::Group* slideGroup() const { return slideGroup_.get(); }
    engine::Image* slideImage() const { return slideImage_.get(); }  // null when the file is missing
    engine::Group* barGroup() const { return barGroup_.get(); }
    engine::Image* barImage() const { return bar_.get(); }
    engine::widgets::PushButton* prevButton() const { return prev_.get(); }
    engine::widgets::PushButton* nextButton() const { return next_.get(); }
    engine::Text* counter() const { return counter_.get(); }
    engine::Text* counterShadow() const { return counterShadow_.get(); }
    engine::Text* closeMark() const { return close_.get(); }
    // How far the slide is zoomed in by a pinch (1: it fits the screen).
    double zoom() const { return zoom_; }
    static constexpr double kMaxZoom = 3;

   protected:
    HelpScreens() = default;

   private:
    void build();
    void showSlide();
    // Two fingers on the slide zoom it about the point between them; one finger moves a zoomed slide.
    bool onSlideTouch(const engine::TouchEvent& e);
    void placeSlide();

    int current_ = 1, first_ = 1;
    double fitScale_ = 1, zoom_ = 1;
    engine::Point centre_{}, offset_{};  // the fitted slide's centre, and the zoomed slide's shift from it
    std::map<int, engine::Point> fingers_;
    // When the fingers on the slide last changed: their spread, their middle, the zoom and the shift.
    double startSpread_ = 0, startZoom_ = 1;
    engine::Point startMiddle_{}, startOffset_{};
    std::shared_ptr<engine::RectShape> backdrop_;
    engine::GroupPtr slideGroup_;
    engine::ImagePtr slideImage_;
    engine::GroupPtr barGroup_;
    engine::ImagePtr bar_;
    engine::widgets::PushButtonPtr prev_, next_;
    engine::TextPtr counter_, counterShadow_, close_;
};
using HelpScreensPtr = std::shared_ptr<HelpScreens>;

}  // namespace app
