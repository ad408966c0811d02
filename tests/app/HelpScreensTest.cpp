// Help slides: the view's layout on the visible screen, paging with "Prev" and "Next" on release and
// wrapping at both ends, a view that swallows every touch, and closing it.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "TestApp.h"
#include "UIComponents/HelpScreens.h"
#include "engine/render/Resources.h"

using app::HelpScreens;
using testing_support::TestApp;

namespace {

platform::HeadlessPlatform::Options window(int w, int h) {
    platform::HeadlessPlatform::Options o;
    o.pixelWidth = w;
    o.pixelHeight = h;
    return o;
}

// A screen with something under the help that counts what reaches it.
struct HelpOnScreen {
    TestApp app;
    int underTaps = 0, underTouches = 0;
    std::shared_ptr<HelpScreens> help;

    explicit HelpOnScreen(platform::HeadlessPlatform::Options o = {}) : app(o) {
        const auto& d = app.runtime().display();
        auto under = engine::newRect(&app.stage(), d.screenOriginX, d.screenOriginY, d.actualContentWidth,
                                     d.actualContentHeight);
        under->anchorX = under->anchorY = 0;
        under->addTapListener([this](const engine::TapEvent&) {
            ++underTaps;
            return true;
        });
        under->addTouchListener([this](const engine::TouchEvent&) {
            ++underTouches;
            return true;
        });
        help = HelpScreens::create();
        app.stage().insert(help);
    }
    engine::Point centreOf(engine::DisplayObject* o) { return o->localToContent(0, 0); }
    // How many times the app printed exactly this.
    int printed(const std::string& text) {
        int n = 0;
        for (const auto& e : app.platform().log()) n += e.kind == "print" && e.text == text;
        return n;
    }
    // Two fingers down `from` either side of point c, then moved to `to` either side (kept down).
    void pinch(engine::Point c, double from, double to) {
        app.touch(engine::TouchPhase::Began, 1, c.x - from, c.y);
        app.touch(engine::TouchPhase::Began, 2, c.x + from, c.y);
        app.touch(engine::TouchPhase::Moved, 1, c.x - to, c.y);
        app.touch(engine::TouchPhase::Moved, 2, c.x + to, c.y);
    }
    bool shows(const std::string& name) {
        for (const auto& c : help->slideGroup()->children())
            if (c && c->name == name) return true;
        return false;
    }
    void press(engine::DisplayObject* o) {
        engine::Point p = centreOf(o);
        app.tap(p.x, p.y);
        app.wait(500);
    }
};

TEST(HelpScreensTest, LaysOutTheBarAndScalesTheSlideOnTheVisibleScreen) {
    struct Case {
        int w, h;
    } cases[] = {{1500, 960}, {1440, 1080}, {2400, 960}, {1000, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        HelpOnScreen t(window(c.w, c.h));
        const auto& d = t.app.runtime().display();
        const double top = d.screenOriginY, bottom = top + d.actualContentHeight;
        const double left = d.screenOriginX, right = left + d.actualContentWidth;
        auto& h = *t.help;

        auto back = h.backdrop()->contentBounds();
        EXPECT_DOUBLE_EQ(back.xMin, left);
        EXPECT_DOUBLE_EQ(back.yMax, bottom);
        EXPECT_EQ(h.backdrop()->fillColor(), engine::Color::rgb(1, 1, 1));
        auto bar = h.barImage()->contentBounds();
        EXPECT_DOUBLE_EQ(bar.yMax, bottom);
        EXPECT_DOUBLE_EQ(bar.width(), d.actualContentWidth);
        EXPECT_EQ(h.barImage()->path(), "images/menuBar.png");
        const double barMid = (bar.yMin + bar.yMax) / 2;
        // "Prev" directly left of "Next", both at the right end and centred in the bar.
        auto next = h.nextButton()->contentBounds(), prev = h.prevButton()->contentBounds();
        EXPECT_NEAR(next.xMax, right - 20, 1e-9);
        EXPECT_LT(prev.xMax, next.xMin);
        EXPECT_GT(prev.xMax, next.xMin - 20);
        EXPECT_NEAR((next.yMin + next.yMax) / 2, barMid, 1e-9);
        EXPECT_NEAR(h.counter()->localToContent(0, 0).x, d.contentCenterX(), 1e-9);
        EXPECT_NEAR(h.closeMark()->contentBounds().xMin, 50, 1e-9);
        EXPECT_EQ(h.closeMark()->text(), "\xE2\x9C\x95");

        // The slide: the smaller of the two fits, its centre 15 below the content centre (moved with
        // the visible top edge).
        ASSERT_NE(h.slideImage(), nullptr);
        engine::Point size = engine::imageNaturalSize(HelpScreens::slidePaths()[0]);
        ASSERT_GT(size.x, 0);
        double s = std::min(d.actualContentWidth / size.x, (d.actualContentHeight - 48) / size.y);
        auto slide = h.slideImage()->contentBounds();
        EXPECT_NEAR(slide.width(), size.x * s, 1e-6);
        EXPECT_NEAR(slide.height(), size.y * s, 1e-6);
        EXPECT_NEAR((slide.xMin + slide.xMax) / 2, d.contentCenterX(), 1e-6);
        EXPECT_NEAR((slide.yMin + slide.yMax) / 2, d.contentCenterY() + 15 + top, 1e-6);
        // The slides keep their content out of their bottom 51 of 432 rows, which is what the bar may
        // cover; and they stay on the screen.
        EXPECT_LE((slide.yMax - bar.yMin) / slide.height(), 51.0 / 432 + 1e-9);
        EXPECT_GE(slide.yMin, top - 3);
    }
}

TEST(HelpScreensTest, EverySlideShipsAsAFullPictureAtEveryDensity) {
    // 750 x 432 units at 1, 2 and 3 pixels each: the width the view scales to, and a bottom band the
    // help bar may cover.
    TestApp app;
    for (int k = 1; k <= HelpScreens::kMaxDensity; ++k)
        for (int n = 1; n <= HelpScreens::totalSlides(); ++n) {
            const std::string path = HelpScreens::slideFile(n, k);
            SCOPED_TRACE(path);
            engine::Point size = engine::imageNaturalSize(path);
            EXPECT_EQ(size.x, 750 * k);
            EXPECT_EQ(size.y, 432 * k);
            int w = 0, h = 0, channels = 0;
            std::unique_ptr<unsigned char, void (*)(void*)> px(
                stbi_load(engine::resourcePath(path).c_str(), &w, &h, &channels, 3), stbi_image_free);
            ASSERT_TRUE(px);
            // A real page, not one flat colour: many distinct colours and plenty of dark (text) pixels.
            std::set<int> colours;
            long dark = 0;
            for (long i = 0; i < long(w) * h; i += 7) {
                const unsigned char* p = px.get() + i * 3;
                colours.insert(p[0] >> 3 << 10 | p[1] >> 3 << 5 | p[2] >> 3);
                dark += p[0] + p[1] + p[2] < 200;
            }
            EXPECT_GT(colours.size(), 200u);
            EXPECT_GT(dark, long(w) * h / 7 / 100);
        }
}

TEST(HelpScreensTest, CounterWithItsShadowStartsAt1of7) {
    HelpOnScreen t;
    auto& h = *t.help;
    EXPECT_EQ(HelpScreens::totalSlides(), 7);
    EXPECT_EQ(h.slideNumber(), 1);
    EXPECT_EQ(h.counter()->text(), "1/7");
    EXPECT_EQ(h.counterShadow()->text(), "1/7");
    EXPECT_EQ(h.counterShadow()->color(), engine::Color::rgb(0, 0, 0));
    EXPECT_EQ(h.counter()->color(), engine::Color::rgb(1, 1, 1));
    EXPECT_DOUBLE_EQ(h.counterShadow()->x - h.counter()->x, 1);
    EXPECT_DOUBLE_EQ(h.counterShadow()->y - h.counter()->y, 1);
    EXPECT_DOUBLE_EQ(h.counter()->fontSize(), 22);
    EXPECT_EQ(h.slideImage()->path(), "content/helpImages/SkelmirHelp1@2x.jpg");
    // The shadow lies under the counter.
    EXPECT_LT(h.barGroup()->indexOf(h.counterShadow()), h.barGroup()->indexOf(h.counter()));
}

TEST(HelpScreensTest, PrevAndNextWrapAndTheCounterFollows) {
    HelpOnScreen t;
    auto& h = *t.help;
    t.press(h.prevButton());
    EXPECT_EQ(h.slideNumber(), 7);
    EXPECT_EQ(h.counter()->text(), "7/7");
    EXPECT_EQ(h.counterShadow()->text(), "7/7");
    EXPECT_EQ(h.slideImage()->path(), "content/helpImages/SkelmirHelp7@2x.jpg");
    t.press(h.nextButton());
    EXPECT_EQ(h.slideNumber(), 1);
    EXPECT_EQ(h.counter()->text(), "1/7");
    for (int i = 0; i < 7; ++i) t.press(h.nextButton());
    EXPECT_EQ(h.slideNumber(), 1);
    // One slide image at a time.
    EXPECT_EQ(h.slideGroup()->numChildren(), 1u);
    EXPECT_EQ(t.underTaps + t.underTouches, 0);
}

TEST(HelpScreensTest, OnlyTheReleaseOverTheButtonPages) {
    HelpOnScreen t;
    auto& h = *t.help;
    engine::Point next = t.centreOf(h.nextButton());
    t.app.touch(engine::TouchPhase::Began, 1, next.x, next.y);
    t.app.wait(200);
    EXPECT_EQ(h.slideNumber(), 1);
    t.app.touch(engine::TouchPhase::Ended, 1, next.x, next.y);
    EXPECT_EQ(h.slideNumber(), 2);
    // A press that leaves the button before it is let go changes nothing.
    t.app.wait(500);
    t.app.touch(engine::TouchPhase::Began, 2, next.x, next.y);
    t.app.touch(engine::TouchPhase::Moved, 2, next.x - 200, next.y - 200);
    t.app.touch(engine::TouchPhase::Ended, 2, next.x - 200, next.y - 200);
    EXPECT_EQ(h.slideNumber(), 2);
}

TEST(HelpScreensTest, TouchesAnywhereElseDoNothingAndReachNothingBeneath) {
    HelpOnScreen t;
    auto& h = *t.help;
    for (engine::Point p :
         {engine::Point{375, 200}, engine::Point{10, 10}, engine::Point{375, 450}, engine::Point{740, 470}}) {
        t.app.tap(p.x, p.y);
        t.app.drag(p.x, p.y, p.x + 30, p.y - 30, 200);
        t.app.wait(500);
    }
    EXPECT_EQ(h.slideNumber(), 1);
    EXPECT_FALSE(h.isRemoved());
    EXPECT_EQ(t.underTaps, 0);
    EXPECT_EQ(t.underTouches, 0);
}

TEST(HelpScreensTest, CloseMarkAndDismissRemoveTheView) {
    {
        HelpOnScreen t;
        t.press(t.help->nextButton());
        t.press(t.help->closeMark());
        EXPECT_TRUE(t.help->isRemoved());
        t.app.tap(375, 200);
        EXPECT_EQ(t.underTaps, 1);  // the screen beneath is usable again
    }
    {
        HelpOnScreen t;
        t.help->dismiss();
        EXPECT_TRUE(t.help->isRemoved());
        t.help->dismiss();  // a second dismiss is harmless
        t.app.wait(100);
    }
}

TEST(HelpScreensTest, CurrentSlidePrintsItsDiagnostic) {
    HelpOnScreen t;
    t.help->gotoNext();
    t.help->gotoNext();
    EXPECT_EQ(t.help->currentSlide(), 3);
    bool printed = false;
    for (const auto& e : t.app.platform().log()) printed |= e.kind == "print" && e.text == "slide:3";
    EXPECT_TRUE(printed);
    t.help->gotoPrev();
    EXPECT_EQ(t.help->slideNumber(), 2);
}

// Two fingers spread apart on the slide zoom it about the point between them (up to three times);
// one finger then moves it, never past its edges; the bar's buttons still work, and the next slide
// starts whole again.
TEST(HelpScreensTest, APinchZoomsTheSlideAndOneFingerMovesIt) {
    HelpOnScreen s;
    auto* slide = s.help->slideImage();
    ASSERT_NE(slide, nullptr);
    const double fit = slide->xScale;
    const engine::Point c{slide->x, slide->y};
    using engine::TouchPhase;
    // Spread from 100 to 200 units apart about a point 100 left of the slide's centre.
    s.app.touch(TouchPhase::Began, 1, c.x - 150, c.y);
    s.app.touch(TouchPhase::Began, 2, c.x - 50, c.y);
    s.app.wait(20);
    s.app.touch(TouchPhase::Moved, 1, c.x - 200, c.y);
    s.app.touch(TouchPhase::Moved, 2, c.x, c.y);
    s.app.wait(20);
    EXPECT_NEAR(s.help->zoom(), 2, 1e-9);
    EXPECT_NEAR(slide->xScale, 2 * fit, 1e-9);
    EXPECT_NEAR(slide->yScale, 2 * fit, 1e-9);
    // The point that lay between the fingers (100 left of the centre) is still under them.
    EXPECT_NEAR(slide->x, c.x - 100 + 100 * 2, 1e-9);
    s.app.touch(TouchPhase::Ended, 1, c.x - 200, c.y);
    s.app.touch(TouchPhase::Ended, 2, c.x, c.y);
    EXPECT_EQ(s.underTouches, 0) << "nothing beneath the help saw the fingers";

    // Spread much further: it stops at three times.
    s.app.touch(TouchPhase::Began, 1, c.x - 20, c.y - 20);
    s.app.touch(TouchPhase::Began, 2, c.x + 20, c.y + 20);
    s.app.touch(TouchPhase::Moved, 1, c.x - 200, c.y - 200);
    s.app.touch(TouchPhase::Moved, 2, c.x + 200, c.y + 200);
    EXPECT_NEAR(s.help->zoom(), HelpScreens::kMaxZoom, 1e-9);
    s.app.touch(TouchPhase::Ended, 1, c.x - 200, c.y - 200);
    s.app.touch(TouchPhase::Ended, 2, c.x + 200, c.y + 200);

    // One finger drags the zoomed slide; far to the right its left edge stops at the screen's left.
    s.app.drag(c.x, c.y, c.x + 2000, c.y, 200);
    const engine::Display& d = s.app.runtime().display();
    EXPECT_NEAR(slide->contentBounds().xMin, d.screenOriginX, 1e-6);
    EXPECT_NEAR(s.help->zoom(), HelpScreens::kMaxZoom, 1e-9);

    // Pinched back together: never smaller than the screen, and centred again.
    s.app.touch(TouchPhase::Began, 1, c.x - 200, c.y);
    s.app.touch(TouchPhase::Began, 2, c.x + 200, c.y);
    s.app.touch(TouchPhase::Moved, 1, c.x - 10, c.y);
    s.app.touch(TouchPhase::Moved, 2, c.x + 10, c.y);
    s.app.touch(TouchPhase::Ended, 1, c.x - 10, c.y);
    s.app.touch(TouchPhase::Ended, 2, c.x + 10, c.y);
    EXPECT_NEAR(s.help->zoom(), 1, 1e-9);
    EXPECT_NEAR(slide->x, c.x, 1e-9);
    EXPECT_NEAR(slide->y, c.y, 1e-9);

    // Zoomed, then "Next": the new slide fits the screen.
    s.app.touch(TouchPhase::Began, 1, c.x - 50, c.y);
    s.app.touch(TouchPhase::Began, 2, c.x + 50, c.y);
    s.app.touch(TouchPhase::Moved, 1, c.x - 100, c.y);
    s.app.touch(TouchPhase::Moved, 2, c.x + 100, c.y);
    s.app.touch(TouchPhase::Ended, 1, c.x - 100, c.y);
    s.app.touch(TouchPhase::Ended, 2, c.x + 100, c.y);
    ASSERT_GT(s.help->zoom(), 1.5);
    s.press(s.help->nextButton());
    EXPECT_EQ(s.help->slideNumber(), 2) << "the bar's button still takes its tap";
    EXPECT_NEAR(s.help->zoom(), 1, 1e-9);
    EXPECT_NEAR(s.help->slideImage()->xScale, fit, 1e-9);
    EXPECT_EQ(s.underTaps + s.underTouches, 0);
}

// The slide shown is the one drawn at the screen's density: its pixels per unit rounded up (never
// enlarged), at most 3.
TEST(HelpScreensTest, TheSlideMatchesTheScreensDensity) {
    struct Case {
        int w, h, density;
    } cases[] = {{750, 480, 1},   {1500, 960, 2},  {1000, 640, 2}, {2532, 1170, 3},
                 {2048, 1536, 3}, {2360, 1640, 3}, {3840, 2160, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        HelpOnScreen t(window(c.w, c.h));
        ASSERT_NE(t.help->slideImage(), nullptr);
        EXPECT_EQ(t.help->shownDensity(), c.density);
        EXPECT_EQ(t.help->slideImage()->path(), HelpScreens::slideFile(1, c.density));
        // The same place and size in units whatever the picture's density.
        EXPECT_NEAR(t.help->slideImage()->contentBounds().width(),
                    HelpScreens::kSlideWidth * t.help->slideImage()->xScale, 1e-6);
        EXPECT_NEAR(t.help->slideImage()->width(), HelpScreens::kSlideWidth, 1e-9);
    }
}

// A pinch that enlarges the slide past what its picture holds swaps in the sharper one where the
// slide stands; zooming out again keeps it.
TEST(HelpScreensTest, APinchSwapsInASharperPicture) {
    HelpOnScreen s;  // 1500 x 960: two pixels per unit
    auto* slide = s.help->slideImage();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(s.help->shownDensity(), 2);
    const engine::Point c{slide->x, slide->y};
    using engine::TouchPhase;
    s.pinch(c, 50, 51);
    EXPECT_EQ(s.help->shownDensity(), 2) << "1.02 times: 2.04 pixels a unit, still the @2x picture";
    s.app.touch(TouchPhase::Moved, 1, c.x - 80, c.y);
    s.app.touch(TouchPhase::Moved, 2, c.x + 80, c.y);
    EXPECT_NEAR(s.help->zoom(), 1.6, 1e-9);
    EXPECT_EQ(s.help->shownDensity(), 3);
    ASSERT_EQ(s.help->slideImage(), slide) << "the same slide, its picture swapped";
    EXPECT_EQ(slide->path(), HelpScreens::slideFile(1, 3));
    EXPECT_NEAR(slide->width(), HelpScreens::kSlideWidth, 1e-9);
    EXPECT_NEAR(slide->contentBounds().width(), HelpScreens::kSlideWidth * 1.6, 1e-6);
    EXPECT_NEAR(slide->x, c.x, 1e-9);
    s.app.touch(TouchPhase::Moved, 1, c.x - 50, c.y);
    s.app.touch(TouchPhase::Moved, 2, c.x + 50, c.y);
    s.app.touch(TouchPhase::Ended, 1, c.x - 50, c.y);
    s.app.touch(TouchPhase::Ended, 2, c.x + 50, c.y);
    EXPECT_NEAR(s.help->zoom(), 1, 1e-9);
    EXPECT_EQ(s.help->shownDensity(), 3);
    s.press(s.help->nextButton());
    EXPECT_EQ(s.help->slideImage()->path(), HelpScreens::slideFile(2, 2)) << "the next slide at the screen's";
}

// An asset tree like the shipped one whose help slides are only those named (links to the real files).
struct SlideTree {
    std::filesystem::path root;
    explicit SlideTree(const std::vector<std::string>& slides) {
        namespace fs = std::filesystem;
        const fs::path real = engine::defaultResourceRoot();
        root = fs::temp_directory_path() / ("skelmir-slides-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "content/helpImages");
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "content")
                fs::create_directory_symlink(e.path(), root / e.path().filename());
        for (const auto& e : fs::directory_iterator(real / "content"))
            if (e.path().filename() != "helpImages")
                fs::create_symlink(e.path(), root / "content" / e.path().filename());
        for (const auto& f : slides) fs::create_symlink(real / f, root / f);
    }
    ~SlideTree() { std::filesystem::remove_all(root); }
    platform::HeadlessPlatform::Options window(int w, int h) const {
        auto o = ::window(w, h);
        o.resources = root;
        return o;
    }
};

// A density that is not there gives the next lower one (else a higher one), said once in the log; no
// slide at all gives a message on the page, and paging on still works.
TEST(HelpScreensTest, AMissingDensityFallsBackAndAMissingSlideSaysSo) {
    SlideTree tree(
        {HelpScreens::slideFile(1, 1), HelpScreens::slideFile(1, 2), HelpScreens::slideFile(3, 3)});
    {
        HelpOnScreen s(tree.window(2048, 1536));  // wants @3x
        ASSERT_NE(s.help->slideImage(), nullptr);
        EXPECT_EQ(s.help->shownDensity(), 2);
        EXPECT_EQ(s.help->slideImage()->path(), HelpScreens::slideFile(1, 2));
        EXPECT_EQ(s.printed("HelpScreens: showing content/helpImages/SkelmirHelp1@2x.jpg in place of "
                            "content/helpImages/SkelmirHelp1@3x.jpg"),
                  1);
        s.press(s.help->nextButton());
        EXPECT_EQ(s.help->slideImage(), nullptr);
        EXPECT_TRUE(s.shows("slideMissing"));
        EXPECT_EQ(s.printed("HelpScreens: cannot load content/helpImages/SkelmirHelp2.jpg"), 1);
        s.press(s.help->nextButton());
        ASSERT_NE(s.help->slideImage(), nullptr);
        EXPECT_EQ(s.help->slideImage()->path(), HelpScreens::slideFile(3, 3));
        EXPECT_FALSE(s.shows("slideMissing"));
        EXPECT_EQ(s.underTaps + s.underTouches, 0);
    }

    // Where no lower density is there either, a higher one (a screen of two pixels per unit).
    HelpOnScreen lower(tree.window(1500, 960));
    lower.press(lower.help->nextButton());
    lower.press(lower.help->nextButton());
    ASSERT_NE(lower.help->slideImage(), nullptr);
    EXPECT_EQ(lower.help->slideImage()->path(), HelpScreens::slideFile(3, 3));
    EXPECT_NEAR(lower.help->slideImage()->contentBounds().width(), HelpScreens::kSlideWidth, 1e-6);
}

// As on a browser page: a slide that is on its way shows the lower density that is here meanwhile,
// then the sharper one where the zoomed slide stands; one that cannot come leaves the lower one.
TEST(HelpScreensTest, ASlideOnItsWayShowsOnceItComes) {
    SlideTree tree({HelpScreens::slideFile(1, 1), HelpScreens::slideFile(1, 2)});
    std::map<std::string, std::vector<std::function<void(bool)>>> asked;
    auto o = tree.window(1500, 960);
    HelpOnScreen s(o);
    s.app.platform().fetcher = [&](const std::string& path, std::function<void(bool)> done) {
        if (std::filesystem::exists(tree.root / path) || path.find("@3x") == std::string::npos) return false;
        asked[path].push_back(std::move(done));
        return true;
    };
    auto* slide = s.help->slideImage();
    ASSERT_NE(slide, nullptr);
    const engine::Point c{slide->x, slide->y};
    using engine::TouchPhase;
    s.pinch(c, 50, 100);
    const std::string sharp = HelpScreens::slideFile(1, 3);
    ASSERT_EQ(asked.count(sharp), 1u);
    EXPECT_EQ(asked.size(), 1u) << "nothing else asked of the server meanwhile";
    EXPECT_EQ(slide->path(), HelpScreens::slideFile(1, 2)) << "meanwhile the @2x picture";
    std::filesystem::create_symlink(engine::defaultResourceRoot() / sharp, tree.root / sharp);
    for (auto& done : asked[sharp]) done(true);
    EXPECT_EQ(s.help->slideImage(), slide);
    EXPECT_EQ(slide->path(), sharp);
    EXPECT_NEAR(s.help->zoom(), 2, 1e-9) << "the zoom kept";
    s.app.touch(TouchPhase::Ended, 1, c.x - 100, c.y);
    s.app.touch(TouchPhase::Ended, 2, c.x + 100, c.y);
}

}  // namespace
