// A built-in player for headless matches. It plays through the same input paths a
// person uses (pointer presses, releases and drags on the named objects), at a strength
// level from 1 to kMaxLevel:
//   1  a plain strategy: buy what it can afford, combine pairs and better on the merge
//      grid, fill the hand slots, buy experience when rich, skip the rest of the
//      preparation time and switch on automatic battle;
//   2  also levels up to field more cards than the opponent, buys high cards and cards
//      that pair, and picks its own card for each exchange (bot_player_levels.cpp);
//   3  also plans each combination over every set of its cards the evaluator could
//      combine, and edits jokers into the card that makes the best combination.
// A joker it holds it edits at once, so it never keeps an unusable card. While the
// tutorial runs it does what each step asks, whatever its level.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Card;
class GameEngine;
class Slot;
class Tutorials;

class BotPlayer final : public Behaviour {
public:
    // Frames between two actions, so that every action's effects settle first.
    static constexpr int kActionInterval = 4;
    // Gold above which the bot buys experience.
    static constexpr int kRichGold = 10;
    // Gold kept back when buying, so that a pair can still be combined.
    static constexpr int kCombineReserve = 2;
    static constexpr int kMaxLevel = 3;

    explicit BotPlayer(int strength = 1);

    void Update(float dt) override;

    int level() const { return level_; }

    // The next move of the preparation this bot would make, as a gesture (a click, or a
    // drag from the card to where it goes), without making it: a hint. None outside the
    // preparation or when it would do nothing. The bot's own plan starts afresh each time.
    struct Advice {
        bool drag = false;
        Vec2 from;
        Vec2 to;
    };
    std::optional<Advice> Advise();
    // An advisor only advises: its Update never acts.
    bool advisory = false;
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

    // ---- levels 2 and up (bot_player_levels.cpp) ----------------------------------------
    bool PrepareAbove1(GameEngine& ge);
    bool BattleAbove1(GameEngine& ge);
    bool BuyExperience(GameEngine& ge);
    bool BuyForLineUp(GameEngine& ge);
    bool SellSpareCard(GameEngine& ge);
    // Level 3: chooses the best combination over all the bot's cards and carries it out
    // one gesture at a time (the plan is kept in plan_ until done or spoilt).
    bool PlanCombination(GameEngine& ge);
    bool CarryOutPlan(GameEngine& ge);
    int JokerNumber(GameEngine& ge) const;
    Card* SearchedBattleCard(GameEngine& ge) const;

    int level_ = 1;
    bool advising_ = false;  // Click and DragTo note the gesture in advice_ instead
    std::optional<Advice> advice_;
    std::vector<WeakRef<Card>> plan_;  // the cards the planned combination uses
    int pickedStage_ = 0;  // the exchange whose card was chosen: stage and battle
    int pickedBattle_ = -1;
    int planStage_ = 0;       // the stage plansThisStage_ counts
    int plansThisStage_ = 0;

    Pending pending_;
    int cooldown_ = 0;
    std::uint64_t preparedStage_ = 0;  // stage whose preparation is finished (skip pressed)
};

}  // namespace hd
