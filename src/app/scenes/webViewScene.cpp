// One web page inside the app under a slim title bar with a close mark that returns to the screen
// that opened it. The title and address outlive the view: an entry without parameters shows the
// previous ones. A page of the app's own may come with values to fill in ("fields": name to text).
#include <map>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/widgets/WebView.h"
#include "globals.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

const engine::Color kBarColor = engine::Color::rgb(0.20, 0.25, 0.32);
// A finger's height, so that the close mark's touch area stays inside the bar, above the page.
constexpr double kBarHeight = kMinTouchSize;
constexpr double kTextTop = 10 + (kBarHeight - 44) / 2;  // the mark and the title, centred in the bar

std::string textParam(const nlohmann::json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : "";
}

// The text members of the "fields" parameter.
std::map<std::string, std::string> fieldsParam(const nlohmann::json& params) {
    std::map<std::string, std::string> out;
    auto it = params.find("fields");
    if (it == params.end() || !it->is_object()) return out;
    for (const auto& [name, value] : it->items())
        if (value.is_string()) out[name] = value.get<std::string>();
    return out;
}

class WebViewScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json& params) override {
        if (params.is_object()) {
            title_ = textParam(params, "title");
            url_ = textParam(params, "url");
            fields_ = fieldsParam(params);
        }
        // A rebuild after a resize is not a new entry: the browser is not opened again.
        build(view, !engine::rt().scenes().isReloading());
    }

    void show(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Did) return;
        engine::print("title = " + title_);
        engine::print("url = " + url_);
        // Escape on a desktop keyboard closes the page like its close mark.
        escape_.start([] {
            closePage();
            return true;
        });
        token_ = std::make_shared<int>(0);
        orientationListener_ = engine::rt().addOrientationListener(
            [this](const engine::OrientationEvent&) {
                if (!view()) return;
                // The screen measures may have changed: everything is made again at the new size.
                removeChildren(view().get());
                build(*view(), false);
            },
            token_);
    }

    void hide(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Will) return;
        escape_.stop();
        if (!token_) return;
        engine::rt().removeListener(orientationListener_);
        token_.reset();
    }

    bool setDriverField(const std::string& name, const nlohmann::json& value) override {
        if (name != "title" && name != "url") return false;
        if (!value.is_string()) return refuseDriverField(name, "a text is needed");
        (name == "title" ? title_ : url_) = value.get<std::string>();
        return true;
    }

   private:
    // Back to the screen that opened the page.
    static void closePage() {
        goToScreen(engine::rt().scenes().previousName(), engine::SceneEffect::PanelDown);
    }

    void build(engine::Group& view, bool firstLoad) {
        VisibleScreen s = visibleScreen();

        // Beneath everything, a little past the screen's edges: the soft edges of the page blend into it.
        auto ground = engine::newRect(&view, s.left - 1, s.top - 1, s.width + 2, s.height + 2);
        ground->name = "background";
        ground->anchorX = ground->anchorY = 0;
        ground->setFillColor(engine::Color::rgb(0.95, 0.95, 0.96));

        auto bar = engine::newRect(&view, s.left - 1, s.top - 1, s.width + 2, kBarHeight + 1);
        bar->name = "titleBar";
        bar->anchorX = bar->anchorY = 0;
        bar->setFillColor(kBarColor);
        bar->addTapListener([](const engine::TapEvent&) { return true; });

        auto close =
            engine::newText(&view, "\xE2\x9C\x95", s.left + 10, s.top + kTextTop, "system", 18);  // "✕"
        close->name = "closeMark";
        close->anchorX = close->anchorY = 0;
        close->setColor(engine::Color::rgb(1, 1, 1));
        // A finger-sized target around the small mark.
        auto target = engine::newRect(&view, s.left, s.top, kBarHeight, kBarHeight);
        target->name = "closeMarkTarget";
        target->anchorX = target->anchorY = 0;
        target->alpha = 0;
        target->isHitTestable = true;
        fitForFinger(*target, 0, 0);
        auto onClose = [](const engine::TapEvent&) {
            closePage();
            return true;
        };
        // The mark itself takes nothing: a tap on it reaches the square beneath.
        target->addTapListener(onClose);

        auto title = engine::newText(&view, title_, s.centerX, s.top + kTextTop, "system", 18);
        title->name = "title";
        title->anchorY = 0;
        title->setColor(engine::Color::rgb(1, 1, 1));

        auto web =
            engine::widgets::newWebView(&view, s.left, s.top + kBarHeight, s.width, s.height - kBarHeight);
        engine::widgets::WebRequestOptions o;
        o.title = title_;
        // A remote page went to the browser on entry; a new size only lays out the view again.
        o.openRemoteInBrowser = firstLoad;
        o.remoteOpened = opened_;
        o.fields = fields_;
        web->request(url_, o);
        if (firstLoad) opened_ = web->openedInBrowser();
    }

    std::string title_, url_;
    std::map<std::string, std::string> fields_;
    bool opened_ = false;  // whether the entry's remote address reached the browser
    std::shared_ptr<int> token_;
    engine::ListenerId orientationListener_ = 0;
    EscapeKey escape_;
};

}  // namespace

std::shared_ptr<engine::Scene> newWebViewScene() { return std::make_shared<WebViewScene>(); }

}  // namespace app
