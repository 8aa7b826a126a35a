// A built-in player for headless matches. It plays through the same input paths a
// person uses (pointer presses, releases and drags on the named objects) with a plain
// strategy: buy what it can afford, combine pairs and better on the merge grid, fill
// the hand slots, buy experience when rich, skip the rest of the preparation time and
// switch on automatic battle. A joker it holds it edits at once (into a card that pairs
// with one it holds, or the ace), so it never keeps an unusable card. While the tutorial
// runs it does what each step asks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Card;
class GameEngine;
class Slot;
class Tutorials;

class BotPlayer : public Behaviour {
public:
    // Frames between two actions, so that every action's effects settle first.
    static constexpr int kActionInterval = 4;
    // Gold above which the bot buys experience.
    static constexpr int kRichGold = 10;
    // Gold kept back when buying, so that a pair can still be combined.
    static constexpr int kCombineReserve = 2;

    void Update(float dt) override;

    std::uint64_t actions = 0;  // input gestures performed
    // Off: jokers and the joker editor are left alone (the monkey leaves them to its random input).
    bool editsJokers = true;

private:
    enum class Gesture : std::uint8_t { None, Click, Drag };
    // One queued gesture, played over a few frames by the input queue.
    struct Pending {
        Gesture kind = Gesture::None;
        Vec2 from;
        Vec2 to;
        int step = 0;
    };

    bool Prepare(GameEngine& ge);
    bool Battle(GameEngine& ge);
    // The tutorial's step; false when the step waits for nothing the bot does (the
    // bot then plays on as in any match).
    bool Tutorial(GameEngine& ge, Tutorials& tutorial);
    bool WantsToCombine(GameEngine& ge) const;
    // The open joker editor: a suit, a number, then create.
    bool EditJoker(GameEngine& ge, Node& editor);
    // Presses a joker on the bench, which opens the editor.
    bool OpenJoker(GameEngine& ge);
    bool BuyFromStore(GameEngine& ge);
    bool CombineOnGrid(GameEngine& ge);
    bool FillHandSlots(GameEngine& ge);
    void Click(Vec2 p);
    void DragTo(Vec2 from, Vec2 to);
    bool Advance();
    bool ClickNamed(const char* name);

    Pending pending_;
    int cooldown_ = 0;
    std::uint64_t preparedStage_ = 0;  // stage whose preparation is finished (skip pressed)
};

}  // namespace hd
