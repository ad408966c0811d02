#pragma once
// A card that asks one thing over a screen: a title, a few lines of text and a row of buttons (the
// first blue, the others grey). An exercise opens with one ("Fly!" starts the attempt).
//
// Reads: releases of its buttons, handed to their actions. A touch on the card stays on it. The card
// is a group centred on its origin, named "PromptCard".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplayObject.h"

namespace app {

struct PromptCardOptions {
    double width = 340;
    std::string title;
    std::vector<std::string> lines;
    struct Button {
        std::string id, label;
        std::function<void()> action;
    };
    std::vector<Button> buttons;
};

class PromptCard : public engine::Group {
   public:
    static std::shared_ptr<PromptCard> create(PromptCardOptions options);
    double cardWidth() const { return w_; }
    double cardHeight() const { return h_; }
    engine::Bounds localBounds() const override { return {-w_ / 2, -h_ / 2, w_ / 2, h_ / 2}; }

   protected:
    PromptCard() = default;

   private:
    void build(PromptCardOptions options);
    double w_ = 0, h_ = 0;
};

}  // namespace app
