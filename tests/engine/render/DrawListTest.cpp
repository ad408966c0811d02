// The draw list itself (no pixels): meshes cached per object until it changes, lines extended as
// they grow, objects outside the clip left untessellated, commands batched by texture and clip.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestImage.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

using namespace engine;
using namespace testing_support;

namespace {

class DrawListTest : public ::testing::Test {
   protected:
    TestApp app_;
    render::DrawList list_;
    render::RenderStats stats_;
    void build() { render::buildDrawList(app_.stage(), app_.runtime().display(), list_, &stats_); }
};

}  // namespace

TEST_F(DrawListTest, MeshesAreCachedUntilTheObjectChangesAndLinesExtendWhenTheyGrow) {
    auto r = newRect(&app_.stage(), 100, 100, 50, 50);
    auto trail = newLine(&app_.stage(), {{10, 10}, {20, 30}});
    build();
    EXPECT_EQ(stats_.tessellated, 2u);
    build();
    EXPECT_EQ(stats_.tessellated, 0u);  // nothing changed
    r->x = 300;                         // moving is only a transform
    build();
    EXPECT_EQ(stats_.tessellated, 0u);
    r->setFillColor({1, 0, 0, 1});
    trail->append(40, 20);
    build();
    EXPECT_EQ(stats_.tessellated, 1u);
    EXPECT_EQ(stats_.extended, 1u);
    // A new device scale (a larger window) rebuilds the fringes.
    app_.runtime().setDisplay(Display::letterbox(2250, 1440));
    build();
    EXPECT_EQ(stats_.tessellated, 2u);
}

TEST_F(DrawListTest, ObjectsOutsideTheClipAreNotTessellated) {
    auto clip = newContainer(&app_.stage(), 50, 50);
    clip->x = 100;
    clip->y = 100;
    auto inside = newCircle(clip.get(), 0, 0, 10);
    auto outside = newCircle(clip.get(), 200, 0, 10);
    auto offscreen = newRect(&app_.stage(), 2000, 100, 10, 10);
    build();
    EXPECT_EQ(stats_.culled, 2u);
    EXPECT_EQ(list_.commands.size(), 1u);
    EXPECT_TRUE(inside->renderCache);
    EXPECT_FALSE(outside->renderCache);
    EXPECT_FALSE(offscreen->renderCache);
}

TEST_F(DrawListTest, CommandsBatchByTextureAndClip) {
    std::string a = writeImage("a.png", 4, 4, [](int, int) { return kWhite; });
    std::string b = writeImage("b.png", 4, 4, [](int, int) { return kBlack; });
    // Cached entries of both must survive: load both before making objects.
    for (int i = 0; i < 3; ++i) newImage(&app_.stage(), a, 10, 10)->x = 20.0 * i;
    newImage(&app_.stage(), b, 10, 10);
    auto clip = newContainer(&app_.stage(), 100, 100);
    newImage(clip.get(), b, 10, 10);
    newRect(&app_.stage(), 50, 50, 10, 10);
    newRect(&app_.stage(), 80, 50, 10, 10);
    build();
    auto batches = list_.batches();
    ASSERT_EQ(batches.size(), 4u);  // three a's; one b; the clipped b; two rects
    EXPECT_EQ(batches[0].numCmds, 3u);
    EXPECT_EQ(batches[1].numCmds, 1u);
    EXPECT_EQ(batches[2].numCmds, 1u);
    EXPECT_EQ(batches[3].numCmds, 2u);
    EXPECT_EQ(batches[3].texture, nullptr);
}
