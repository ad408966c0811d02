#pragma once
// A modal panel with a title, a close mark "✕" and a web view showing a page of the app's own
// resources (the DME screen's explanation). From bottom to top: a FullScreenOverlay whose armed taps
// close the popover, the white panel (which swallows taps), the title and the close mark. The web view
// is the platform's web popup, drawn above every display object, so it is not part of the group; it
// sits under the title, as wide as the panel.
//
// The popover lays itself out in content coordinates: the owner adds it to its screen unmoved.
// It gives no notice when it closes itself; an owner that keeps it checks isOpen().
#include <memory>
#include <optional>
#include <string>

#include "UIComponents/FullScreenOverlay.h"
#include "engine/DisplayObject.h"
#include "engine/widgets/WebView.h"

namespace app {

struct InfoPopoverOptions {
    std::string title;             // empty: no title text (the close mark stays)
    std::optional<double> width;   // panel width; unset: the content area's width
    std::optional<double> height;  // panel height; unset: the content area's height
    std::string contentURL;        // page relative to the resources ("content/DMEExplanation.html")
};

class InfoPopover : public engine::Group {
   public:
    // Without options the popover says so on the diagnostic console and uses the defaults.
    static std::shared_ptr<InfoPopover> create(std::optional<InfoPopoverOptions> options);

    // Closes the web view and removes the popover with everything in it. Closing again does nothing.
    void close();
    // False once closed, or once removed with the screen that held it.
    bool isOpen() const { return open_ && !isRemoved(); }

    static constexpr double kCornerRadius = 10;
    static constexpr double kTitleSize = 26;

    FullScreenOverlayPtr overlay;                // "FullScreenOverlay"
    std::shared_ptr<engine::RoundedRect> panel;  // "popoverPanel"
    std::shared_ptr<engine::Text> titleText;     // "popoverTitle"
    std::shared_ptr<engine::Text> closeMark;     // "popoverClose"
    // The web view while open (null once closed).
    engine::widgets::WebViewPtr webView() const;

   protected:
    InfoPopover() = default;

   private:
    void build(const InfoPopoverOptions& options);

    std::weak_ptr<engine::widgets::WebView> web_;
    std::string url_;
    bool open_ = true;
};
using InfoPopoverPtr = std::shared_ptr<InfoPopover>;

inline InfoPopoverPtr newInfoPopover(std::optional<InfoPopoverOptions> options) {
    return InfoPopover::create(std::move(options));
}

}  // namespace app
