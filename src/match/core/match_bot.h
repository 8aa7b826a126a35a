// The built-in bot over a match core, at a strength level from 1 to kMaxLevel:
//   1  a plain strategy: buy what it can afford, combine pairs and better on the merge
//      grid, fill the hand slots, buy experience when rich, end the preparation and switch
//      on automatic battle; a joker it edits at once (into a card that pairs with one it
//      holds, or the ace);
//   2  also levels up to field more cards than the opponent, buys high cards and cards that
//      pair, and picks its own card for each exchange (match_bot_levels.cpp);
//   3  also plans each combination over every set of its cards the evaluator could combine,
//      sells spare cards, edits jokers into the card that makes the best combination, and
//      searches the stage's exchanges for its battle card;
//   4  looks ahead: where level 3 would buy, close the store or end the preparation, it
//      also tries the other offers, closing the store, a refresh and experience, each on
//      copies of the match played on by level 3 in futures of their own, and makes the move
//      that does clearly best (match_bot_lookahead.cpp).
//
// Each call makes at most one move. Decide tells the move without making it (for a hint, or
// a player that makes it by pointer gestures).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "match/core/match_core.h"

namespace hd {

// One move of the bot: a command and what it names.
struct BotMove {
    CommandKind kind{};
    Place card{};            // the card a card command names (the joker edited, the card sold or moved)
    int index = 0;           // the offer bought, the target slot, the hand slot picked for battle
    Suit suit = Suit::Club;  // what a joker becomes
    int number = 0;
    bool operator==(const BotMove&) const = default;
    // A card carried somewhere (a slot, the grid, the sell area) is a drag; the rest are clicks.
    bool drag() const;
};

// Makes `move` on `match` by the command of its kind.
CommandResult CarryOut(MatchCore& match, const BotMove& move);

class MatchBot {
public:
    static constexpr int kMaxLevel = 4;
    // Gold above which level 1 buys experience.
    static constexpr int kRichGold = 10;
    // Gold kept back when buying, so that a pair can still be combined.
    static constexpr int kCombineReserve = 2;

    // Budget of the strongest level for one move of the preparation: core steps of the
    // copies it plays on, shared by the moves it weighs (counted, never timed, so that the
    // play is the same on every machine and under any load).
    static constexpr std::int64_t kLookAheadSteps = 120000;

    enum class Move : std::uint8_t { None, Click, Drag };

    explicit MatchBot(int level = 1);

    int level() const { return level_; }

    // Makes the next move on `match`; None when there is nothing to do now.
    Move Act(MatchCore& match);
    // The move Act would make now, found on a copy: `match` stays as it is, the bot's own
    // notes (its plan, the stage it has prepared) move on as if it had made it.
    std::optional<BotMove> Decide(const MatchCore& match);

    // Off: jokers are left alone.
    bool editsJokers = true;
    // Level 4: where the futures its look-ahead plays are drawn from (the match's own
    // random source is never looked into: each copy is seeded afresh).
    std::uint64_t seed = 0;
    std::uint64_t moves = 0;
    // Core steps the look-ahead has played (level 4), over all its moves.
    std::int64_t lookAheadSteps = 0;

private:
    // Issues `move` on `m`: made and noted as the last move when the match takes it.
    Move Issue(MatchCore& m, const BotMove& move);
    Move Choose(MatchCore& m);

    // ---- level 1 (match_bot.cpp) ----------------------------------------------------------
    Move Prepare(MatchCore& m);
    bool WantsToCombine(const MatchCore& m) const;
    Move CombineOnGrid(MatchCore& m);
    Move BuyFromStore(MatchCore& m);
    Move FillHandSlots(MatchCore& m, int margin);
    Move EditJoker(MatchCore& m);

    // ---- levels 2 and 3 (match_bot_levels.cpp) --------------------------------------------
    Move PrepareAbove1(MatchCore& m);
    Move BattleAbove1(MatchCore& m);
    Move BuyExperience(MatchCore& m);
    Move BuyForLineUp(MatchCore& m);
    Move SellSpareCard(MatchCore& m);
    Move PlanCombination(MatchCore& m);
    Move CarryOutPlan(MatchCore& m);
    int JokerNumber(const MatchCore& m) const;
    int SearchedBattleSlot(const MatchCore& m) const;

    // ---- level 4 (match_bot_lookahead.cpp) ------------------------------------------------
    Move LookAhead(MatchCore& m);
    // The moves to weigh against level 3's `plain` one, which comes first.
    std::vector<BotMove> Alternatives(const MatchCore& m, const BotMove& plain) const;
    // The mean worth of `move` made on copies of `m`, each played on by `player` in a future of its own.
    double Worth(const MatchCore& m, const BotMove& move, const MatchBot& player, std::int64_t stepsPerFuture);

    int level_ = 1;
    std::optional<BotMove> last_;  // the last move issued
    int preparedStage_ = 0;        // the stage whose preparation it ended
    std::vector<int> plan_;        // ids of the cards the planned combination uses
    int planStage_ = 0;            // the stage plansThisStage_ counts
    int plansThisStage_ = 0;
    int pickedStage_ = 0;          // the exchange whose card was chosen: stage and battle
    int pickedBattle_ = -1;
    // Level 3 and up: the most picks and draws the search of a stage's exchanges visits.
    double battleSearchVisits_ = 200000.0;
    int lookAheads_ = 0;           // level 4: moves weighed so far (each draws its own futures)
};

}  // namespace hd
