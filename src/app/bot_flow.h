// The built-in bot across the whole game: it presses through every screen the way a
// player does, by pointer presses on the named objects. The start-up screen needs none;
// in the lobby it first answers the rename popup when it asks for a name (a press on the
// field, the name typed, the confirm button pressed), buys the hit-point upgrade whenever
// it can afford one, then returns to the main page and chooses the richest open channel in
// view (never a closed one); in a match the match bot (BotPlayer) plays, and the result screen
// is read for a moment, its level-up popup closed and its exit button pressed, which
// leads back to the lobby and the next match. Lives among the persistent objects.
#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class GameEngine;
class LobbyManager;
class RenamePopup;

class BotFlow final : public Behaviour {
public:
    // Frames between two presses, so that every press's effects settle first.
    static constexpr int kActionInterval = 6;
    // Game time the result screen is shown before the bot leaves it.
    static constexpr float kResultReadSeconds = 1.5f;
    // The name the bot gives a player who has none.
    static constexpr const char* kBotName = "Bot Player";

    explicit BotFlow(int matchBotLevel = 1) : matchBotLevel_(matchBotLevel) {}
    void Update(float dt) override;

    std::uint64_t presses = 0;         // presses outside the match's own play
    std::uint64_t channelPresses = 0;  // open channels chosen in the lobby
    std::uint64_t namesGiven = 0;      // names confirmed in the rename popup

private:
    bool Act(float dt);
    bool InMatch(GameEngine& ge, float dt);
    bool InLobby(LobbyManager& lobby);
    bool Rename(RenamePopup& popup);
    bool Press(Node* n);

    int matchBotLevel_ = 1;  // the match bot's strength
    int cooldown_ = 0;
    float resultShown_ = 0.f;  // game time the result screen has been up
    WeakRef<Node> matchBot_;   // the match bot's object (goes with its scene)
};

}  // namespace hd
