/*
 * Wires a headless platform and a runtime together, clears app state that would outlive a single
 * test, and passes input on to the runtime. The platform comes first because its pixel size shapes
 * the runtime's display; it is then handed the runtime in return. Printed text ends up in the
 * platform's record.
 */
#include "TestApp.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Png.h"
#include "globals.h"
#include "libs/sounds.h"
#include "main.h"

namespace testing_support {

namespace {
platform::HeadlessPlatform::Options keepingHistory(platform::HeadlessPlatform::Options o) {
    o.keepLogHistory = true;  // tests look back over the whole run with log()
    return o;
}
}  // namespace

TestApp::TestApp(platform::HeadlessPlatform::Options options)
    : platform_(std::make_unique<platform::HeadlessPlatform>(keepingHistory(std::move(options)))) {
    runtime_ = std::make_unique<engine::Runtime>(
        platform_.get(), engine::Display::letterbox(platform_->pixelWidth(), platform_->pixelHeight()));
    platform_->setRuntime(runtime_.get());
    // A fresh run: module state of the app starts over, files go to this test's own folder.
    app::sounds::reset();
    // Settings are global, so an empty table keeps values from an earlier test in the same process
    // out.
    app::settings() = engine::store::Table::object();
    engine::store::setDirectory(platform_->documentsDirectory());
    auto* p = platform_.get();
    engine::setPrintSink([p](const std::string& text) { p->record("print", text); });
    engine::setPrintEnabled(true);
}

TestApp::~TestApp() {
    // The sink holds a raw pointer to the platform, so it is removed before the platform is
    // destroyed.
    engine::setPrintSink(nullptr);
    runtime_.reset();
}

void TestApp::startApp() {
    app::start(*runtime_);
    // Set again after start-up, so printing is on whatever app::start did with the switch.
    engine::setPrintEnabled(true);
}

void TestApp::tap(double x, double y) { platform::tapAt(*runtime_, x, y); }

void TestApp::drag(double x1, double y1, double x2, double y2, double ms, int id) {
    platform::dragAlong(*runtime_, x1, y1, x2, y2, ms, id);
}

void TestApp::key(const std::string& name) {
    runtime_->injectKey(name, engine::KeyPhase::Down);
    runtime_->injectKey(name, engine::KeyPhase::Up);
}

bool TestApp::screenshot(const std::string& path) {
    platform::Pixels px;
    if (!platform_->render(*runtime_, px)) return false;
    return engine::writePNG(path, px);
}

}  // namespace testing_support
