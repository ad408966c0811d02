/*
 * Saves the screen as a .png file when the "s" key is released. The key observer calls
 * takeScreenshot, which captures the pixels at once, names the file after the window size and the
 * local time, and leaves the writing to a delayed callback. A failure at either stage ends in a
 * notice on the screen.
 */
#include "screenshot.h"

#include <memory>

#include "UIComponents/DisplayQuickMessage.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"

namespace app {

std::string screenshotStamp(const std::tm& t) {
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets: year 124, month 2, day 5,
    // 14:07:09 gives "2024351479".
    return std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) + std::to_string(t.tm_mday) +
           std::to_string(t.tm_hour) + std::to_string(t.tm_min) + std::to_string(t.tm_sec);
}

std::string screenshotFileName(int w, int h, const std::tm& local) {
    return std::to_string(w) + "x" + std::to_string(h) + "_" + screenshotStamp(local) + ".png";
}

void takeScreenshot(engine::Runtime& runtime) {
    platform::Platform* p = runtime.platform();
    if (!p) return;
    // Shared, because the delayed callback needs the pixels after this function has returned.
    auto pixels = std::make_shared<platform::Pixels>();
    auto fail = [](const std::string& why) {
        engine::warn("screenshot: nothing was saved: " + why);
        DisplayNotice("Screenshot could not be saved: " + why);
    };
    if (p->documentsDirectory().empty()) return fail("there is no home folder to keep it in");
    if (!p->captureScreen(*pixels)) return fail("the screen cannot be captured");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Named before the delay, so the stamp tells when the picture was taken, not when it was
    // written.
    auto path = p->documentsDirectory() / screenshotFileName(p->pixelWidth(), p->pixelHeight(), local);
    runtime.performWithDelay(100, [pixels, path, p] {
        std::string where, why;
        if (p->savePicture(path, *pixels, &where, &why))
            engine::print("screenshot saved: " + where);
        else
            DisplayNotice("Screenshot could not be saved: " + why);  // the writer has said why on stderr
    });
}

void installScreenshotKey(engine::Runtime& runtime) {
    runtime.addKeyObserver([&runtime](const engine::KeyEvent& e) {
        if (e.phase == engine::KeyPhase::Up && e.keyName == "s") takeScreenshot(runtime);
    });
}

}  // namespace app
