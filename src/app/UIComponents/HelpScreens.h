#pragma once
// The help of the trainer screens: a full-screen, modal slide show of seven pictures that explain the
// controls and instruments. "Prev" and "Next" page through them and wrap around at both ends; the
// close mark removes the whole view. While the view exists it takes every touch and tap, so nothing
// beneath it can be used.
//
// The caller makes a view (it shows slide 1, or the first slide about the caller's screen) and inserts it
// above everything else in its own group.
// A view removed by its close mark or by dismiss() reports isRemoved().
//
// Each slide ships at several densities (SkelmirHelp1.jpg at one pixel per unit of its 750 x 432-unit
// layout, SkelmirHelp1@2x.jpg at two, @3x at three). The view shows the one that the slide needs as it
// is drawn (the screen's pixels per unit times the zoom, rounded up), so that a pinch swaps in a
// sharper picture. A density that is missing (or still on its way from the server) gives the next
// lower one meanwhile, else a higher one, with a diagnostic; no slide at all gives a message on the
// page, never a crash.
#include <map>
#include <memory>
#include <set>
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

    // The slide files in order ("content/helpImages/SkelmirHelp1.jpg" ...), at one pixel per unit.
    static const std::vector<std::string>& slidePaths();
    // Slide n's file at a density (1: slidePaths()[n - 1], 2: ".../SkelmirHelp1@2x.jpg", ...).
    static std::string slideFile(int n, int density);
    static constexpr int kMaxDensity = 3;
    static constexpr double kSlideWidth = 750, kSlideHeight = 432;  // a slide's layout, in units
    // The density a slide needs drawn at this many screen pixels per unit (the screen's times the
    // zoom): the smallest that is not enlarged, 1 to kMaxDensity.
    static int densityFor(double pixelsPerUnit);
    // The density of the picture shown now (0 when none is).
    int shownDensity() const { return density_; }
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
    // Slide current_ as it starts: whole on the screen.
    void showSlide();
    // The sharpest picture of slide current_ there is for its zoom, keeping where it is drawn; asks
    // the platform for a sharper one that is not here yet.
    void loadSlide();
    void showMessage(const char* name, const std::string& text);
    // Two fingers on the slide zoom it about the point between them; one finger moves a zoomed slide.
    bool onSlideTouch(const engine::TouchEvent& e);
    void placeSlide();

    int current_ = 1, first_ = 1;
    int density_ = 0;  // of the picture shown
    std::string shownFile_;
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
    std::set<std::string> toldMissing_;  // files whose lack was reported (once each)
};
using HelpScreensPtr = std::shared_ptr<HelpScreens>;

}  // namespace app
