// How fast battles play: 1x, 2x or 4x, the player's choice, kept in the settings store.
// The match applies it as the engine's time scale only while a battle is being decided
// and attacked; the preparation countdown and the time to pick a card in battle always
// run in real time, so a faster battle never shortens a decision.
#pragma once

#include <string_view>

namespace hd {

class SettingsStore;

inline constexpr std::string_view kBattleSpeedKey = "BattleSpeed";

// The speed after `speed` when its button is pressed: 1, 2, 4, then 1 again.
int NextBattleSpeed(int speed);
// The stored speed; 1 without a store, without the key, or for a value that is not a
// speed (a hand-edited or damaged row).
int StoredBattleSpeed(const SettingsStore* store);
// Stores the speed and hands it to the store's writer.
void StoreBattleSpeed(SettingsStore* store, int speed);

}  // namespace hd
