/*
 * Builds a small scene and tells, frame by frame, whether a newly built draw list differs from the
 * one recorded before it. A test makes a fresh MiniScreen for each entry of the table, calls
 * frameDiffers() until it returns false, applies the change, and compares the next answer with the
 * expected one. The changes alter the scene in place and nothing undoes them, so a screen shared
 * between entries would carry one change into the next.
 */
#pragma once
// A screen in small for the frame tests, and a table of changes to it, each with whether it changes
// what is shown.
#include <functional>
#include <memory>
#include <vector>

#include "TestApp.h"
#include "engine/render/Renderer.h"

namespace frame_tests {

using namespace engine;
using testing_support::TestApp;

// A screen in small: a panel with a label and a marker, a trail, a clipped box and a hidden group.
struct MiniScreen {
    // Declared first, so it exists before the constructor asks for its stage and is destroyed
    // after the members below.
    TestApp app;
    GroupPtr panel;
    std::shared_ptr<RectShape> marker;
    TextPtr label;
    LinePtr trail;
    ContainerPtr box;
    GroupPtr hidden;
    std::shared_ptr<Circle> hiddenDot;
    render::DrawList list;
    // What the last frameDiffers() recorded; once it is reset, the next frame counts as different.
    render::FrameSignature shown;

    MiniScreen() {
        Group& stage = app.stage();
        panel = newGroup(&stage);
        panel->x = 100;
        newRect(panel.get(), 0, 0, 200, 100)->setFillColor({0.2f, 0.2f, 0.3f, 1});
        marker = newRect(panel.get(), 20, 20, 10, 10);
        label = newText(panel.get(), "HDG 090", 60, 50, "system", 14);
        trail = newLine(&stage, {{300, 300}, {310, 305}});
        trail->setStrokeWidth(3);
        box = newContainer(&stage, 100, 60);
        box->x = 600;
        box->y = 100;
        newCircle(box.get(), 0, 0, 50);
        hidden = newGroup(&stage);
        // Only the group is hidden; the dot keeps its own visibility, so changes to it test that
        // the parent's flag is enough.
        hidden->isVisible = false;
        hiddenDot = newCircle(hidden.get(), 400, 400, 5);
    }
    // Builds the frame and tells whether it would change what was shown; then shows it.
    bool frameDiffers() {
        render::buildDrawList(app.stage(), app.runtime().display(), list);
        // Compare before recording: the other way round, the list would be compared with itself.
        bool d = shown.differs(list);
        shown.record(list);
        return d;
    }
};

struct Change {
    const char* what;
    std::function<void(MiniScreen&)> change;
    // The answer expected from frameDiffers() right after the change, given that the unchanged
    // screen was already recorded.
    bool differs;
};

inline const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"nothing", [](MiniScreen&) {}, false},
        {"a field set to the value it has",
         [](MiniScreen& s) {
             // These must equal the values the constructor leaves; moving the marker there means
             // changing this 20 too.
             s.marker->x = 20;
             s.panel->alpha = 1;
         },
         false},
        {"a text set to the text it shows", [](MiniScreen& s) { s.label->setText("HDG 090"); }, false},
        {"a change inside a hidden group",
         [](MiniScreen& s) {
             s.hiddenDot->x += 30;
             s.hiddenDot->setFillColor({1, 0, 0, 1});
         },
         false},
        {"an object moved", [](MiniScreen& s) { s.marker->x += 0.5; }, true},
        {"a group turned", [](MiniScreen& s) { s.panel->rotation = 3; }, true},
        {"a group faded", [](MiniScreen& s) { s.panel->alpha = 0.5; }, true},
        {"an object hidden", [](MiniScreen& s) { s.marker->isVisible = false; }, true},
        {"a hidden group shown", [](MiniScreen& s) { s.hidden->isVisible = true; }, true},
        {"a new text", [](MiniScreen& s) { s.label->setText("HDG 091"); }, true},
        {"a new colour",
         [](MiniScreen& s) {
             s.marker->setFillColor({1, 0, 0, 1});
         },
         true},
        {"a trail that grew", [](MiniScreen& s) { s.trail->append(320, 300); }, true},
        {"stacking order",
         [](MiniScreen& s) {
             // The second call decides the result: the marker goes from above the panel's
             // rectangle to beneath it.
             s.panel->toFront(s.marker.get());
             s.panel->toBack(s.marker.get());
         },
         true},
        {"a clip resized", [](MiniScreen& s) { s.box->clipWidth = 80; }, true},
        {"an object added", [](MiniScreen& s) { newRect(&s.app.stage(), 10, 10, 5, 5); }, true},
        {"an object removed", [](MiniScreen& s) { s.marker->removeSelf(); }, true},
        {"the window resized",
         [](MiniScreen& s) { s.app.runtime().setDisplay(Display::letterbox(1200, 960)); }, true},
    };
    return all;
}

}  // namespace frame_tests
