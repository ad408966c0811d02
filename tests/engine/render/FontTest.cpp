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
