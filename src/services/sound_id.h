// Names of the sound effects: the files of the "Sound" folder in name order, each name
// starting with its position (00_button_click … 19_turn_start).
#pragma once

#include <cstddef>

namespace hd {

enum class SoundId : int {
    ButtonClick = 0,
    ResultOpen = 1,
    PowerUp = 2,
    HitA = 3,  // the three hits of an attack, one drawn at random
    HitB = 4,
    HitC = 5,
    TimeWarning = 6,
    StageDraw = 7,
    StageWin = 8,
    StageLose = 9,
    CardSelect = 10,
    Coin = 11,
    Clash = 12,
    BattleSwoosh = 13,
    CardTap = 14,
    CoinDrop = 15,
    MergeShimmer = 16,
    ResultStinger = 17,
    PrepEndGong = 18,
    TurnStart = 19,
};

// Clips of the "Sound" folder the game plays, one per SoundId in file-name order.
inline constexpr std::size_t kSoundCount = static_cast<std::size_t>(SoundId::TurnStart) + 1;

}  // namespace hd
