// The game scene "GameEngine": a portrait layout of the match screen, built in code.
// From the top: the opponent's bar and hand row, the battle slots, the stage strip,
// the player's hand row and bar, the draw slots, then the lower panel with the store or
// the merge grid, the function buttons, and the sell area.
#pragma once

#include "platform/engine.h"

namespace hd {

inline constexpr const char* kGameScene = "GameEngine";

// Canvas scale of the card panel: cards keep their own scales (0.78, 0.8, 1.1) below it.
inline constexpr float kCardPanelScale = 0.55f;

void BuildGameScene(Engine& engine, Node& root);

// Registers the templates the match uses ("Prefabs/Card", "Prefabs/SellEffect",
// "Prefabs/Damage_Effect") unless they already exist.
void RegisterMatchTemplates(Templates& templates);

}  // namespace hd
