// A group of trail pieces drawn as one mesh looks exactly as the pieces drawn one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "TestApp.h"
#include "engine/Platform.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/SdlRenderBackend.h"

using namespace engine;
using testing_support::TestApp;

// A trail broken into many pieces is drawn from one mesh for the pieces that no longer grow, so
// that a frame costs the same however many there are, and looks exactly as the pieces drawn one by
// one, also after a piece is moved, recoloured, hidden or removed, or a new one starts.
TEST(SettledLines, APiecedTrailDrawsAsOneAndLooksAsDrawnPieceByPiece) {
    TestApp app;
    auto trail = [&](bool asOne) {
        auto g = newGroup(&app.stage());
        g->drawSettledLinesAsOne = asOne;
        g->x = 20;
        for (int i = 0; i < 40; ++i) {
            std::vector<Point> pts;
            for (int k = 0; k < 30; ++k)
                pts.push_back(
                    {30 + 16.0 * i + 3 * std::sin(k * 0.7), 40 + 12.0 * k + 9 * std::cos(i + k * 0.3)});
            auto l = newLine(g.get(), pts);
            l->setStrokeWidth(5);
            l->setStrokeColor({0.9f, 0.9f, 0.9f, 0.5f});
        }
        return g;
    };
    auto merged = trail(true), single = trail(false);
    auto draw = [&](Group& shown, render::DrawList& list) {
        merged->isVisible = &shown == merged.get();
        single->isVisible = &shown == single.get();
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        platform::Pixels px;
        EXPECT_TRUE(platform::renderToPixels(list, px));
        return px.rgba;
    };
    auto newPiece = [](Group& g) {
        auto l = newLine(&g, {{100, 100}, {300, 120}, {320, 300}});
        l->setStrokeWidth(5);
        l->setStrokeColor({0.9f, 0.9f, 0.9f, 0.5f});
    };
    struct Change {
        const char* what;
        std::function<void(Group&)> apply;
        bool stillOne;  // every settled piece still drawn in one command
    } changes[] = {
        {"as built", [](Group&) {}, true},
        {"a piece recoloured",
         [](Group& g) {
             static_cast<Line*>(g.child(5))->setStrokeColor({1, 0, 0, 1});
         },
         true},
        {"a piece hidden", [](Group& g) { g.child(8)->isVisible = false; }, true},
        {"a piece removed", [](Group& g) { g.removeAt(10); }, true},
        {"the last piece grows",
         [](Group& g) { static_cast<Line*>(g.child(g.numChildren() - 1))->append(700, 400); }, true},
        {"a new piece starts", newPiece, true},
        {"the group moved", [](Group& g) { g.y = 15; }, true},
        // From the moved piece on the pieces are drawn one by one again, as they are.
        {"a piece moved", [](Group& g) { g.child(3)->x = 7; }, false},
        {"the hidden piece shown again", [](Group& g) { g.child(8)->isVisible = true; }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*merged);
        c.apply(*single);
        render::DrawList one, each;
        const auto a = draw(*merged, one), b = draw(*single, each);
        EXPECT_EQ(a, b) << "the same picture";
        if (c.stillOne) {
            EXPECT_LE(one.commands.size(), 2u) << "the settled pieces and the growing one";
        }
        EXPECT_GE(each.commands.size(), 38u);
    }
}
