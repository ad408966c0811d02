// Text metrics from the real faces: what layout code relies on.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

using namespace engine;

TEST(Fonts, TheThreeFacesAreFoundAndDiffer) {
    auto& lib = render::FontLibrary::instance();
    EXPECT_NE(lib.facePath("system").find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(lib.facePath("systemBold").find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_NE(lib.facePath("LCDMono").find("DSEG14"), std::string::npos);
    double regular = measureText("system", 22, "Settings").width;
    EXPECT_GT(measureText("systemBold", 22, "Settings").width, regular);
    // The LCD face is monospaced: every digit takes the same advance.
    EXPECT_DOUBLE_EQ(measureText("LCDMono", 20, "111").width, measureText("LCDMono", 20, "888").width);
}

TEST(Fonts, MetricsScaleWithSizeAndCountLines) {
    TextMetrics one = measureText("system", 20, "Heading");
    TextMetrics twice = measureText("system", 40, "Heading");
    EXPECT_NEAR(twice.width, 2 * one.width, 1e-6);
    EXPECT_GT(one.width, 50);  // a 7-letter word at 20 units is several font sizes wide
    EXPECT_LT(one.width, 100);
    EXPECT_GT(measureText("system", 20, "WWW").width, measureText("system", 20, "iii").width * 2);
    TextMetrics two = measureText("system", 20, "Heading\nHDG");
    EXPECT_DOUBLE_EQ(two.width, one.width);  // the longer line
    EXPECT_NEAR(two.height, 2 * one.height, 1e-9);
    EXPECT_NEAR(one.ascent + one.descent, one.height, 0.5);
    // The degree sign of the instruments (U+00BA) has a width of its own.
    EXPECT_GT(measureText("system", 20, "090º").width, measureText("system", 20, "090").width);
}

TEST(Fonts, AnUnknownFontFallsBackToTheSystemFaceWithADiagnostic) {
    testing_support::TestApp app;
    app.platform().takeLog();
    TextMetrics m = measureText("NoSuchFont-Regular", 20, "Heading");
    EXPECT_DOUBLE_EQ(m.width, measureText("system", 20, "Heading").width);
    bool told = false;
    for (const auto& e : app.platform().takeLog())
        told |= e.kind == "print" && e.text.find("NoSuchFont") != std::string::npos;
    EXPECT_TRUE(told);
}

// A text already drawn, then a new text on the same atlas with so many new glyphs that the atlas
// grows and moves every glyph baked before. The frame that first shows the new text must not draw the
// earlier one from the old places: it equals the same frame drawn again.
TEST(Fonts, AnAtlasThatGrowsDuringAFrameLeavesNoTextDrawnFromOldPlaces) {
    testing_support::TestApp app;
    auto& stage = app.stage();
    // A size no other test uses, so that the atlas starts small and fresh.
    newText(&stage, "Glide", 100, 100, "system", 37.25);
    render::DrawList earlier, first, second;
    render::buildDrawList(stage, app.runtime().display(), earlier);
    newText(&stage, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789", 375, 300, "system",
            37.25);
    const uint64_t before = render::GlyphAtlas::growthsSoFar();
    render::buildDrawList(stage, app.runtime().display(), first);
    ASSERT_GT(render::GlyphAtlas::growthsSoFar(), before) << "the fixture must make the atlas grow";
    // Meshes are kept between frames: copy what this frame draws before the next one is built.
    std::vector<render::Vertex> a, b;
    std::vector<int> ia, ib;
    for (const auto& c : first.commands) render::appendTransformed(c, a, ia);
    render::buildDrawList(stage, app.runtime().display(), second);
    for (const auto& c : second.commands) render::appendTransformed(c, b, ib);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_FLOAT_EQ(a[i].u, b[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(a[i].v, b[i].v) << "vertex " << i;
    }
}

// A text is measured once per change: a long title under a dragging finger (every move hit-tests it)
// and every frame drawn use what was measured, and a change measures it again once.
TEST(Fonts, ATextIsMeasuredOncePerChangeNotPerTouchOrFrame) {
    testing_support::TestApp app;
    auto& lib = render::FontLibrary::instance();
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "wrapped in a box" : "one line");
        std::string title;
        for (int i = 0; i < (wrapped ? 2000 : 200000); ++i) title += "Heading ";
        auto label = newText(&app.stage(), title, 375, 240, "system", 14);
        if (wrapped) label->setBoxWidth(600);
        int moves = 0;
        label->addTouchListener([&moves](const TouchEvent& e) {
            if (e.phase == TouchPhase::Moved) ++moves;
            return true;
        });
        (void)label->width();
        const uint64_t before = lib.measurements();
        app.drag(300, 240, 450, 245, 800);
        render::DrawList list;
        for (int i = 0; i < 3; ++i) render::buildDrawList(app.stage(), app.runtime().display(), list);
        EXPECT_GT(moves, 20) << "the finger's moves reach the text";
        EXPECT_EQ(lib.measurements(), before) << "nothing measured again while the text stayed the same";
        label->setText(title + "again");
        (void)label->width();
        (void)label->height();
        (void)label->contentBounds();
        EXPECT_LE(lib.measurements() - before, wrapped ? 2100u : 1u) << "a change measures once";
        const uint64_t after = lib.measurements();
        app.drag(300, 240, 450, 245, 400);
        EXPECT_EQ(lib.measurements(), after);
        app.stage().remove(label.get());
    }
}

// Every window size makes texts bake at new pixel sizes; the atlases of sizes no longer drawn are
// let go once no frame has used them for a while, so memory does not grow with the sizes met.
TEST(Fonts, AtlasesOfSizesNoLongerDrawnAreLetGo) {
    testing_support::TestApp app;
    auto& lib = render::FontLibrary::instance();
    newText(&app.stage(), "Heading 090", 375, 200, "system", 14);
    newText(&app.stage(), "DME 12.4", 375, 260, "LCDMono", 20);
    render::DrawList list;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) render::buildDrawList(app.stage(), app.runtime().display(), list);
    };
    frames(300);
    const size_t start = lib.atlasCount();
    for (int i = 0; i < 60; ++i) {
        app.runtime().setDisplay(Display::letterbox(800 + 20 * i, 500 + 13 * i));
        frames(3);
    }
    app.runtime().setDisplay(Display::letterbox(1500, 960));
    frames(300);
    EXPECT_LE(lib.atlasCount(), start) << "only the sizes drawn now are kept";
    // What is drawn still has its glyphs.
    EXPECT_GT(list.totalVertices(), 0u);
}
