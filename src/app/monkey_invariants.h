// What the monkey checks after every frame: the rules that hold whatever the player
// does. Each check reads the running scene and the match record; none changes them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/node.h"

namespace hd {

class Card;
class Engine;
class GameEngine;
class PlayerData;

struct InvariantFailure {
    std::string invariant;  // short name of the broken rule ("pool counts", …)
    std::string detail;     // what was found, in words
};

class MonkeyInvariants {
public:
    // The longest a stage may take in game time: the preparation phase, the dealing of
    // the opponent's hand, one battle per hand slot (5 s to the decision, 3 s to the
    // clearing) and the resolution (unearned wins, the result, the attacks).
    static constexpr float kBattleSeconds = 5.f + 3.f;
    static constexpr int kHandSlots = 7;
    static constexpr float kResolutionSeconds = 10.f;
    // The longest one tutorial step may wait for its click or action, in game time
    // (pauses included: the tutorial pauses the match while it waits).
    static constexpr double kTutorialStepSeconds = 120.0;
    // The longest the rename popup may wait for a name, in game time.
    static constexpr double kNamingSeconds = 120.0;
    // A match that runs this many stages is taken to never end.
    static constexpr int kMaxStagesPerMatch = 100;
    // A card standing in a slot is drawn at the slot's position, within this distance.
    static constexpr float kPositionTolerance = 1.f;
    // Log lines kept for a failure report.
    static constexpr std::size_t kRecentLogLines = 12;

    explicit MonkeyInvariants(Engine& engine) : engine_(engine) {}

    // The rules of the profile itself, which hold from the moment it is loaded: gold,
    // gems and experience within what the game gives ("currencies"), no more wins and
    // losses than matches ("match record"), and a name as cleaning leaves it ("names are
    // clean").
    static std::optional<InvariantFailure> CheckProfile(const PlayerData& p);

    // Runs every check on the state the last frame left; the first rule found broken
    // is returned. Also follows the progress of matches and stages.
    std::optional<InvariantFailure> CheckFrame();

    std::uint64_t checks() const { return checks_; }
    int matchesStarted() const { return matchesStarted_; }
    int matchesEnded() const { return matchesEnded_; }
    int stagesEnded() const { return stagesEnded_; }
    // How often the joker editor and the combination list were opened, and jokers edited.
    int jokerEditorOpenings() const { return jokerEditorOpenings_; }
    int jokersEdited() const { return jokersEdited_; }
    int combineListOpenings() const { return combineListOpenings_; }
    // The most recent log lines, oldest first.
    const std::deque<std::string>& recentLog() const { return recentLog_; }

private:
    std::optional<InvariantFailure> CheckLog();
    std::optional<InvariantFailure> CheckProgress(GameEngine* ge);
    std::optional<InvariantFailure> CheckMatch(GameEngine& ge);
    std::optional<InvariantFailure> CheckName(GameEngine* ge);

    Engine& engine_;
    std::uint64_t checks_ = 0;
    int matchesStarted_ = 0;
    int matchesEnded_ = 0;
    int stagesEnded_ = 0;
    int jokerEditorOpenings_ = 0;
    int jokersEdited_ = 0;
    int combineListOpenings_ = 0;
    bool jokerEditorShown_ = false;
    bool combineListShown_ = false;
    std::deque<std::string> recentLog_;
    // Working lists, kept so that a frame's checks allocate nothing in steady state.
    std::vector<Card*> cards_;
    std::vector<Node*> roots_;
    std::vector<Node*> hits_;

    // The match being followed: its controller, the stage it is at, how long that stage
    // has run (game time, pauses excluded), and whether its end has been seen.
    WeakRef<GameEngine> match_;
    int stage_ = 0;
    double stageSeconds_ = 0.0;
    bool ended_ = false;
    // The lobby being followed, the frames it has run, and how long its rename popup has
    // been waiting for a name.
    WeakRef<Behaviour> lobby_;
    int lobbyFrames_ = 0;
    double namingSeconds_ = 0.0;
    // The tutorial step being followed and how long it has been shown.
    int tutorialStep_ = -1;
    double tutorialStepSeconds_ = 0.0;
};

}  // namespace hd
