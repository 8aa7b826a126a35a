// What the battles did, in words a player can follow: as each exchange is decided a line
// names both hands and the winner ("Your FourCard 9 beats Pair K") above the battle slots
// until the next exchange; the stage's result says why in one line ("You won 3 to 2 in
// exchanges"); and the battle log ("BattleLog", opened by btn_BattleLog) lists every stage's
// exchanges, unopposed wins and damage.
//
// It watches the match (GameEngine's history, win counters and hit points) and changes
// nothing in it, so it adds no step to the battle's flow.
#pragma once

#include <string>
#include <vector>

#include "match/match_history.h"
#include "platform/node.h"

namespace hd {

class GameEngine;
class Label;

class BattleReadout final : public Behaviour {
public:
    // Game time the stage's reason line stays up.
    static constexpr float kReasonSeconds = 3.f;
    // Rows of the battle log; the newest rows are shown when there are more.
    static constexpr int kLogRows = 22;

    // What the log holds of one stage.
    struct StageLog {
        int stage = 1;
        std::vector<BattleRecord> exchanges;
        int playerUnopposed = 0;
        int opponentUnopposed = 0;
        int damageTaken = 0;  // by the player
        int damageDealt = 0;  // to the opponent
    };

    void Update(float dt) override;

    // The log's rows as shown, oldest first (the popup shows the last kLogRows).
    std::vector<std::string> LogRows() const;
    void OpenLog();
    void CloseLog();
    const std::vector<StageLog>& stages() const { return stages_; }

    // ---- scene references (set by BuildBattleReadout) ---------------------------------------
    Label* exchangeLine = nullptr;  // "txt_ExchangeResult"
    Label* reasonLine = nullptr;    // "txt_StageReason"
    Node* reasonBack = nullptr;
    Node* logPopup = nullptr;       // "BattleLog"
    Label* logTitle = nullptr;
    std::vector<Label*> logRows;

private:
    std::string HandText(const Hand& h) const;
    std::string ExchangeText(const BattleRecord& b) const;
    void ShowReason(const GameEngine& ge);
    void FillLog();

    std::size_t exchangesSeen_ = 0;
    bool nextPickSeen_ = false;  // the exchange after the shown one is being picked
    std::size_t stagesSeen_ = 0;
    bool unopposedTaken_ = false;  // this stage's unopposed wins are in the log
    bool stageEndShown_ = false;
    float reasonLeft_ = 0.f;
    int hp_ = -1;
    int opponentHp_ = -1;
    std::vector<StageLog> stages_;
};

// Builds, for the match running in `engine`, the exchange line, the reason line, the log button and the log popup under
// `camera` and adds the BattleReadout to it. `battleY`: the battle slots' height.
BattleReadout& BuildBattleReadout(Engine& engine, Node& camera, float battleY);

}  // namespace hd
