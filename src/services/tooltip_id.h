// Names of the entries of the Tooltips document (the value is the entry's position,
// which the document fixes).
#pragma once

#include <cstddef>

namespace hd {

enum class TooltipId : std::size_t {
    KeyLine = 0,  // tooltip line naming a button's key, {0} = the key
    KeySpace = 1,  // name of the space bar in the key line
    KeyEscape = 2,  // name of the Escape key in the key line
    ButtonStore = 3,  // game screen: open-store button
    ButtonCloseStore = 4,  // game screen: close-store button
    ButtonRefresh = 5,  // game screen: store refresh button, {0} = its price in gold
    ButtonBuyExp = 6,  // game screen: buy experience button, {0} = its price in gold, {1} = experience bought
    ButtonSell = 7,  // game screen: sell button
    ButtonReady = 8,  // game screen: skip-preparation button
    ButtonAutoBattle = 9,  // game screen: start auto battle button
    ButtonStopAutoBattle = 10,  // game screen: stop auto battle button
    ButtonJoker = 11,  // game screen: joker button, {0} = its price in gems
    ButtonCombine = 12,  // game screen: combine button, {0} = its price in gold
    ButtonLowerPanel = 13,  // game screen: the button lowering and raising the bottom panel
    ButtonPause = 14,  // game screen: pause button
    ButtonHandList = 15,  // game screen: combination list button
    ButtonBattleSpeed = 16,  // game screen: battle speed button, {0} = the speed (1, 2 or 4)
    HitPoints = 17,  // game screen: the player's hit points
    OpponentHitPoints = 18,  // game screen: the opponent's hit points
    Damage = 19,  // game screen: the damage of the player's hand beside the hit points
    OpponentDamage = 20,  // game screen: the damage of the opponent's hand beside its hit points
    Gold = 21,  // game screen: the player's gold
    Level = 22,  // game screen: the match level
    Experience = 23,  // game screen: the experience toward the next match level
    BaseIncome = 24,  // game screen: income preview, base income
    Interest = 25,  // game screen: income preview, interest
    Streak = 26,  // game screen: income preview, streak bonus
    Stage = 27,  // game screen: the stage number
    Timer = 28,  // game screen: the timer
    Gems = 29,  // game screen: the player's gems
    StageWins = 30,  // game screen: battles won in the stage beside the stage number
    MergePrice = 31,  // game screen: the price of the combination on the merge grid
    SuitDiamonds = 32,  // card tooltip: the diamond mark
    SuitHearts = 33,  // card tooltip: the heart mark
    SuitClubs = 34,  // card tooltip: the club mark
    SuitSpades = 35,  // card tooltip: the spade mark
    Joker = 36,  // card tooltip: a joker
    StoreCard = 37,  // card tooltip: a store offer, {0} = the card, {1} = its price in gold
    OwnedCard = 38,  // card tooltip: the player's card, {0} = the card or its hand, {1} = its sell value, {2} = its damage
    OpponentCard = 39,  // card tooltip: the opponent's card, {0} = the card or its hand, {1} = its damage
    CombinedHand = 40,  // card tooltip: a combined card, {0} = hand name, {1} = its badge, {2} = the cards it holds
    LobbyGold = 41,  // lobby: the player's gold
    LobbyGems = 42,  // lobby: the player's gems
    LobbyRank = 43,  // lobby: the player's rank
    LobbyRecord = 44,  // lobby: the match record
    LobbyLevel = 45,  // lobby: the account level
    LobbyExperience = 46,  // lobby: the experience toward the next account level
    LobbyChannel = 47,  // lobby: a channel button, {0} = its title, {1} = the gold it needs, {2} = its stake multiplier
};

// Entries of the Tooltips document the screens use.
inline constexpr std::size_t kTooltipsCount = static_cast<std::size_t>(TooltipId::LobbyChannel) + 1;

}  // namespace hd
