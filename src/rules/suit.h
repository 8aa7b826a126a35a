// A card's suit, shared by the rules, the match core, the screen, the opponent and the bot.
#pragma once

#include <array>
#include <cstdint>

namespace hd {

// The values are the stored and drawn order (sprite names "0_12", pool rows, suit buttons);
// a joker carries Diamond.
enum class Suit : std::uint8_t { Diamond = 0, Heart = 1, Club = 2, Spade = 3 };
inline constexpr int kSuitCount = 4;
inline constexpr std::array<Suit, kSuitCount> kAllSuits{Suit::Diamond, Suit::Heart, Suit::Club, Suit::Spade};

// The suit's position in that order, for tables indexed by suit and for sprite names.
constexpr int SuitIndex(Suit suit) { return static_cast<int>(suit); }

}  // namespace hd
