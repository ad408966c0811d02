#pragma once
// A tool beside the stopwatch: an icon in the buttons' blue on a clear square that takes the taps (the
// recentre and the show-both-stations tools of the trainers). A tap calls the handler; it is consumed,
// so it never also reaches the map beneath.
#include <functional>
#include <memory>
#include <string>

#include "engine/DisplayObject.h"

namespace app {

class ToolIconButton : public engine::Group {
   public:
    static constexpr double kIconSize = 36;
    static constexpr double kHitSize = 44;  // the square that takes taps, centred on the icon

    // `image` is drawn kIconSize square and tinted; `onTap` runs on every tap while enabled.
    static std::shared_ptr<ToolIconButton> create(const std::string& name, const std::string& image,
                                                  std::function<void()> onTap);

    bool isEnabled() const { return isEnabled_; }
    // Disabled: taps are still swallowed but change nothing.
    void setEnabled(bool on) { isEnabled_ = on; }

    std::shared_ptr<engine::RectShape> hitArea;  // "hitArea"
    std::shared_ptr<engine::Image> icon;         // "icon"

   protected:
    ToolIconButton() = default;

   private:
    std::function<void()> onTap_;
    bool isEnabled_ = true;
};

}  // namespace app
