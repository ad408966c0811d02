#pragma once
// Small helpers for the shell screens' tests: finding objects, where they are, what was logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestApp.h"
#include "engine/DisplayObject.h"

namespace shell_test {

inline engine::DisplayObject* find(testing_support::TestApp& t, const std::string& name) {
    return t.stage().findByName(name);
}

// Content position of an object's reference point (a group's origin).
inline engine::Point at(engine::DisplayObject* o) { return o->localToContent(0, 0); }

// Taps an object where a finger would: the middle of what it shows.
inline void tapOn(testing_support::TestApp& t, const std::string& name) {
    engine::DisplayObject* o = find(t, name);
    ASSERT_NE(o, nullptr) << "no object named " << name;
    engine::Bounds b = o->contentBounds();
    t.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

inline int count(testing_support::TestApp& t, const std::string& kind, const std::string& part = "") {
    int n = 0;
    for (const auto& e : t.platform().log())
        if (e.kind == kind && e.text.find(part) != std::string::npos) ++n;
    return n;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline nlohmann::json settingsOnDisk(testing_support::TestApp& t) {
    auto text = readFile(t.platform().documentsDirectory() / "userSettings.json");
    return nlohmann::json::parse(text, nullptr, false);
}

inline platform::HeadlessPlatform::Options on(const std::string& platformName) {
    platform::HeadlessPlatform::Options o;
    o.platformName = platformName;
    return o;
}

// Waits out any change of screen (the default transition time and a little more).
inline void settle(testing_support::TestApp& t) { t.wait(700); }

}  // namespace shell_test
