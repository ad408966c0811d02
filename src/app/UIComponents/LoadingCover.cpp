/*
 * Holds back the opening of a screen until the platform reports its resources as present.
 * coverWhileLoading() decides whether waiting is needed and puts a cover on the stage; wait() then
 * asks the platform to call back, and arrived() either opens the screen or switches to the failed
 * state. say() redraws the text and buttons from failed_ and the current progress, both on those
 * changes and on a repeating timer. Removing the cover is what cancels the opening.
 */
#include "UIComponents/LoadingCover.h"

#include <cmath>
#include <memory>
#include <string>

#include "UIComponents/FullScreenOverlay.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/widgets/PushButton.h"

namespace app {

namespace {

constexpr const char* kCoverName = "loadingCover";
constexpr double kPanelWidth = 500, kPanelHeight = 180;

class LoadingCover : public engine::Group {
   public:
    static std::shared_ptr<LoadingCover> show(std::function<void()> open) {
        std::shared_ptr<LoadingCover> c(new LoadingCover());
        engine::rt().stage().insert(c);
        // build() calls sharedAs(), so it can run only once a shared pointer owns the cover.
        c->build(std::move(open));
        return c;
    }

   private:
    LoadingCover() = default;

    void build(std::function<void()> open) {
        name = kCoverName;
        open_ = std::move(open);
        // The empty handler means that a tap beside the panel does not close the cover.
        insert(newFullScreenOverlay([](const engine::TapEvent&) {}));
        const engine::Display& d = engine::display();
        const double cx = d.contentCenterX(), cy = d.contentCenterY();
        auto panel = engine::newRoundedRect(this, cx, cy, kPanelWidth, kPanelHeight, 12);
        panel->name = "loadingPanel";
        panel->setFillColor(engine::Color::rgb(1, 1, 1, 0.96));
        text_ = engine::newText(this, "", cx, cy - 35, "system", 22);
        text_->name = "loadingText";
        text_->setAlign(engine::TextAlign::Center);
        text_->setColor(engine::Color::rgb(0.15, 0.17, 0.2));
        std::weak_ptr<LoadingCover> weak = sharedAs<LoadingCover>();
        auto button = [&](const char* id, const char* label, double x,
                          std::function<void(LoadingCover&)> fn) {
            engine::widgets::ButtonOptions o;
            o.id = id;
            o.label = label;
            o.x = x;
            o.y = cy + 40;
            o.width = 150;
            o.height = 44;
            // The locked pointer keeps the cover alive while fn runs, even when fn closes it.
            o.onRelease = [weak, fn](const engine::widgets::ButtonEvent&) {
                if (auto self = weak.lock()) fn(*self);
                return true;
            };
            return engine::widgets::newButton(this, std::move(o));
        };
        cancel_ = button("loadingCancel", "Cancel", cx, [](LoadingCover& c) { c.close(); });
        retry_ = button("loadingRetry", "Try Again", cx - 85, [](LoadingCover& c) { c.wait(); });
        // Comes after both buttons are made, because say() moves and hides them. It may also
        // finish the wait at once and close the cover.
        wait();
        // How much has come, a few times a second (the platform hears of it between frames).
        engine::performWithDelay(
            250,
            [weak] {
                if (auto self = weak.lock()) self->say();
            },
            0, weak);
    }

    // Serves both the first attempt and "Try Again"; clearing failed_ brings the progress text
    // back. Without a platform, or when it has nothing to wait for, the files count as arrived.
    void wait() {
        failed_ = false;
        std::weak_ptr<LoadingCover> weak = sharedAs<LoadingCover>();
        auto* p = engine::rt().platform();
        bool waiting = p && p->awaitResources([weak](bool ok) {
            if (auto self = weak.lock()) self->arrived(ok);
        });
        if (!waiting)
            arrived(true);
        else
            say();
    }

    void arrived(bool ok) {
        // The platform's answer can come after "Cancel" or after another cover took this one's
        // place; the screen must not open then.
        if (isRemoved()) return;
        if (!ok) {
            failed_ = true;
            say();
            return;
        }
        // The callback is copied first so that it does not depend on the cover once that is
        // closed. The cover leaves the stage before the new screen opens.
        auto open = open_;
        close();
        if (open) open();
    }

    void say() {
        if (isRemoved()) return;
        const engine::Display& d = engine::display();
        if (failed_) {
            text_->setText(
                "The trainer\xE2\x80\x99s files could not be loaded.\nCheck the connection and try again.");
        } else {
            auto* p = engine::rt().platform();
            // Rounded down, so 0.996 shows as 99 and 100 appears only when the progress is
            // complete.
            int percent = int(std::floor(100 * (p ? p->resourcesProgress() : 1)));
            text_->setText("Loading the trainer\xE2\x80\xA6 " + std::to_string(percent) + " %");
        }
        retry_->isVisible = failed_;
        // With both buttons shown their centres are 170 apart, which leaves 20 between two buttons
        // 150 wide.
        cancel_->x = failed_ ? d.contentCenterX() + 85 : d.contentCenterX();
    }

    void close() {
        if (!isRemoved()) removeSelf();
    }

    std::function<void()> open_;
    engine::TextPtr text_;
    engine::widgets::PushButtonPtr cancel_, retry_;
    bool failed_ = false;
};

}  // namespace

// When this returns false, open has not been called. Without a runtime or a platform there is
// nothing to wait for.
bool coverWhileLoading(std::function<void()> open) {
    if (!engine::Runtime::hasCurrent()) return false;
    auto* p = engine::rt().platform();
    if (!p || p->resourcesProgress() >= 1) return false;
    // One cover at a time: a second screen asked for meanwhile takes the first one's place.
    if (auto* old = engine::rt().stage().findByName(kCoverName)) old->removeSelf();
    LoadingCover::show(std::move(open));
    return true;
}

}  // namespace app
