// The opponent of a match: decides its line-up each stage by the line-up rules the match
// core plays by (match/core/opponent_line_up.h: from the hand statistics of real players,
// or the fixed opponent tables), deals it onto the opponent's hand slots one card at a
// time, then sets the battle up. It works on the match it is given, which owns
// it; its timed sequences run on that match's controller.
//
// Its operations are spread over files by concern:
//   opponent_hands.cpp   line-up decisions and dealing
//   battle_setup.cpp     battle counters, the player's line-up, clearing, the statistics
#pragma once

#include <vector>

#include "match/core/opponent_line_up.h"
#include "match_ui/match_opponent.h"
#include "platform/sequence.h"
#include "rules/hand_encoding.h"

namespace hd {

class Engine;
class GameEngine;

// A candidate hand of the opponent: `hand` replaces the hand it grew from when
// bUpgrade is true, otherwise it is placed over a weaker hand of the line-up.
struct UpgradeHand {
    UpgradeHand() = default;
    explicit UpgradeHand(Hand h) : bUpgrade(true), hand(h) {}
    bool bUpgrade = false;
    Hand hand{0, 0};
};

class Opponent final : public MatchOpponent {
public:
    explicit Opponent(GameEngine& match) : match_(match) {}
    Opponent(const Opponent&) = delete;
    Opponent& operator=(const Opponent&) = delete;

    // ---- line-up (opponent_hands.cpp) ---------------------------------------------------
    void PreparePlayerHands() override;
    // With `empty`, first draws a fresh hand from the opponent tables; then deals the
    // line-up and sets the battle up.
    Sequence CreateRandomHands(bool empty);
    // The nearest hand toward `target` (match/core/opponent_line_up.h, drawing from the
    // engine's source and logging what failed).
    UpgradeHand GetUpgrade(int current_rank, int current_high, float target);

    // ---- battle set-up (battle_setup.cpp) -------------------------------------------------
    void SetBattleParameters();
    void SellUnusedCards();
    void ClearOpponentHand() override;
    void SaveDeck();

private:
    Engine& engine() const;
    // The line-up rules' notes, written to the engine's log.
    LineUpNotes LogNotes() const;

    GameEngine& match_;
};

}  // namespace hd
