// Station idents: the Morse sound measured on the samples the app makes (element and gap lengths,
// the tone's pitch), the idents and frequencies kept in the settings, and a tap on a display's ident
// through the headless platform, which records what it was given to play.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ShellTestHelpers.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/RadioIdentLabel.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "globals.h"
#include "libs/morse.h"
#include "libs/sounds.h"
#include "nav/StationRadio.h"

using shell_test::find;
using testing_support::TestApp;

namespace {

// The tone's runs and the silences between them, in seconds, read off the samples: a silence is a
// stretch of zero samples longer than a millisecond (inside a tone only single samples are zero).
struct Run {
    bool on;
    double seconds;
};
std::vector<Run> runsOf(const std::vector<std::int16_t>& s, int rate) {
    std::vector<Run> runs;
    const size_t minGap = size_t(rate / 1000);
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && s[j] == 0) ++j;
        if (j - i > minGap || j == s.size()) {
            if (!runs.empty() || i > 0) runs.push_back({false, double(j - i) / rate});
            i = j;
            continue;
        }
        // A tone: until the next long silence.
        size_t k = j;
        for (;;) {
            while (k < s.size() && s[k] != 0) ++k;
            size_t z = k;
            while (z < s.size() && s[z] == 0) ++z;
            if (z == s.size() || z - k > minGap) break;
            k = z;
        }
        runs.push_back({true, double(k - i) / rate});
        i = k;
    }
    return runs;
}

// Zero crossings upwards over a stretch, as a frequency.
double pitch(const std::vector<std::int16_t>& s, size_t from, size_t to, int rate) {
    int ups = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (ups == 0) first = i;
            last = i;
            ++ups;
        }
    return ups > 1 ? (ups - 1) * double(rate) / double(last - first) : 0;
}

TEST(Morse, IdentKeyedAtSevenWordsAMinuteInItsTone) {
    // "SKM": ... -.- --
    const double dot = 1.2 / 7;  // seconds, by the word PARIS
    struct Case {
        double toneHz;
    } cases[] = {{1020}, {400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toneHz);
        const int rate = app::morse::kSampleRate;
        const auto samples = app::morse::synthesize("SKM", c.toneHz);
        const auto runs = runsOf(samples, rate);
        // Tone, gap, tone ... and a dot's silence at the end.
        const std::vector<std::pair<bool, double>> expected = {
            {true, 1}, {false, 1}, {true, 1}, {false, 1}, {true, 1}, {false, 3},  // S
            {true, 3}, {false, 1}, {true, 1}, {false, 1}, {true, 3}, {false, 3},  // K
            {true, 3}, {false, 1}, {true, 3}, {false, 1},                         // M
        };
        ASSERT_EQ(runs.size(), expected.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[i].on, expected[i].first);
            // The fades round the ends off within a sample or two of silence.
            EXPECT_NEAR(runs[i].seconds, expected[i].second * dot, 0.001);
        }
        EXPECT_NEAR(double(samples.size()) / rate, 28 * dot, 0.001);
        // The pitch over the first dash.
        const size_t from = size_t(std::lround(8 * dot * rate)), to = size_t(std::lround(11 * dot * rate));
        EXPECT_NEAR(pitch(samples, from, to, rate), c.toneHz, 1);
        int peak = 0;
        for (auto v : samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 10000) << "loud enough to hear";
        EXPECT_LT(peak, 32767) << "never clipped";
    }
    EXPECT_TRUE(app::morse::synthesize("", 1020).empty());
    EXPECT_TRUE(app::morse::synthesize("-?", 1020).empty()) << "nothing keyable";
}

TEST(StationRadio, DrawnOnceKeptAndAWrongValueRedrawnWithADiagnostic) {
    namespace nav = app::nav;
    engine::store::Table t = engine::store::Table::object();
    const nav::StationRadio one = nav::loadStationRadio(t, "nav1");
    const nav::StationRadio two = nav::loadStationRadio(t, "nav2", &one);
    EXPECT_TRUE(nav::isIdent(one.ident));
    EXPECT_NE(one.ident, two.ident);
    for (const auto& r : {one, two}) {
        EXPECT_TRUE(nav::isVORFrequency(r.VORMHz)) << r.VORMHz;
        EXPECT_GE(r.VORMHz, 108.0);
        EXPECT_LE(r.VORMHz, 117.95);
        EXPECT_TRUE(nav::isNDBFrequency(r.NDBkHz)) << r.NDBkHz;
        EXPECT_TRUE(r.NDBToneHz == 400 || r.NDBToneHz == 1020);
    }
    // Read back: the same, nothing drawn.
    const nav::StationRadio again = nav::loadStationRadio(t, "nav1");
    EXPECT_EQ(again.ident, one.ident);
    EXPECT_EQ(again.VORMHz, one.VORMHz);
    // Channel rules: a VOR never on a localizer's odd tenth below 112, a localizer always on one.
    struct Freq {
        double MHz;
        bool vor, loc;
    } freqs[] = {{108.0, true, false},   {108.1, false, true},  {108.15, false, true}, {109.3, false, true},
                 {111.95, false, true},  {112.1, true, false},  {117.95, true, false}, {118.0, false, false},
                 {107.95, false, false}, {113.72, false, false}};
    for (const auto& f : freqs) {
        EXPECT_EQ(nav::isVORFrequency(f.MHz), f.vor) << f.MHz;
        EXPECT_EQ(nav::isLocalizerFrequency(f.MHz), f.loc) << f.MHz;
    }
    const nav::NavaidIdentity loc = nav::loadLocalizerRadio(t);
    EXPECT_TRUE(nav::isLocalizerFrequency(loc.frequency)) << loc.frequency;
    EXPECT_EQ(loc.toneHz, 1020);

    // A stored value of the wrong kind is drawn afresh, the rest kept, and the user told.
    t["nav1Ident"] = 42;
    t["nav1NDBkHz"] = 600;
    std::vector<std::string> told;
    const bool printing = engine::printEnabled();
    engine::setPrintEnabled(true);
    engine::setPrintSink([&](const std::string& s) { told.push_back(s); });
    const nav::StationRadio mended = nav::loadStationRadio(t, "nav1");
    engine::setPrintSink({});
    engine::setPrintEnabled(printing);
    EXPECT_TRUE(nav::isIdent(mended.ident));
    EXPECT_TRUE(nav::isNDBFrequency(mended.NDBkHz));
    EXPECT_EQ(mended.VORMHz, one.VORMHz);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(t["nav1Ident"].is_string()) << "the mended value is stored";
}

// The VOR/NDB trainer: each display shows its station's ident and frequency; a tap keys the ident in
// the station's tone, and "Sound FX" off keeps it silent.
TEST(StationRadio, ATapOnADisplaysIdentKeysItUnlessSoundIsOff) {
    TestApp t;
    t.startApp();
    app::settings()["nav2Ident"] = "LNO";
    app::settings()["nav2VORMHz"] = 109.4;
    app::settings()["nav2NDBkHz"] = 275;
    app::settings()["nav2NDBToneHz"] = 400;
    t.runtime().scenes().gotoScene("scenes.LateralNavScene", {});
    t.wait(700);
    auto* display = dynamic_cast<app::NavDisplay*>(find(t, "NavDisplay2"));
    ASSERT_NE(display, nullptr);
    auto* label = dynamic_cast<app::RadioIdentLabel*>(display->radioLabel.get());
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible);
    // NAV2 starts on the RMI face: its station is an NDB.
    EXPECT_EQ(label->identText->text(), "LNO");
    EXPECT_EQ(label->frequencyText->text(), "275");
    const engine::Point at = label->box->localToContent(label->box->width() / 2, 0);
    app::sounds::isSoundOn = true;
    t.tap(at.x, at.y);
    t.wait(600);
    auto& played = t.platform().headlessAudio().playedPCM();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].sampleRate, app::morse::kSampleRate);
    EXPECT_EQ(played[0].samples, app::morse::synthesize("LNO", 400));
    // On the VOR face the same station is a VOR keying at 1020 Hz.
    ASSERT_TRUE(display->setType("VOR"));
    display->update();
    EXPECT_EQ(label->frequencyText->text(), "109.40");
    const engine::Point at2 = label->box->localToContent(label->box->width() / 2, 0);
    t.tap(at2.x, at2.y);
    t.wait(600);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].samples, app::morse::synthesize("LNO", 1020));
    // The station's own box on the map keys the same ident. The view opens on the aircraft and
    // station 1; "show both stations" brings station 2 into the window first.
    auto* station = dynamic_cast<app::Navstation*>(find(t, "Nav2"));
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->radioTag->identText->text(), "LNO");
    shell_test::tapOn(t, "showStationsBtn");
    t.wait(600);
    const auto& box = station->radioTag->box;
    const engine::Point onMap = box->localToContent(box->width() / 2, 0);
    const engine::Display& d = t.runtime().display();
    ASSERT_TRUE(onMap.x > d.screenOriginX && onMap.x < d.screenOriginX + d.actualContentWidth &&
                onMap.y > d.screenOriginY && onMap.y < d.screenOriginY + d.actualContentHeight)
        << "station 2's tag is off the screen at (" << onMap.x << ", " << onMap.y << ")";
    t.tap(onMap.x, onMap.y);
    t.wait(600);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[2].samples, app::morse::synthesize("LNO", 1020));
    app::sounds::isSoundOn = false;
    t.tap(at2.x, at2.y);
    t.wait(600);
    EXPECT_EQ(played.size(), 3u) << "silent while Sound FX is off";
    app::sounds::isSoundOn = true;
}

}  // namespace
